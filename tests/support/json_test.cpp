/*
 * Checks the number formats, the JSON reader and writer, and the mapping between JSON and C++
 * records. Text is parsed into a JSON value and decoded into a record; the way back goes either
 * through an encoded value or straight to text, and both must agree. Parsing is strict about
 * numbers, depth and trailing text, and its errors give a position without quoting the source.
 * Decoding collects mismatches with their paths. Key order is kept throughout unless sorting is
 * asked for.
 */
#include "support/json.hpp"

#include <array>
#include <cmath>

#include <gmock/gmock.h>

#include "support/json_writer.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/open_word.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"

namespace velmora {
namespace {

using testing::ElementsAre;

TEST(Numbers, RoundTheExactDoubleWithTiesToEven) {
    // The double nearest to 2.675 lies slightly below it, so 2.67 is right. 0.125 and 0.375 are
    // exact, hence true ties, and go to the even digit: 0.12 and 0.38.
    EXPECT_EQ(numbers::round_to(2.675, 2), 2.67);
    EXPECT_EQ(numbers::round_to(0.125, 2), 0.12);
    EXPECT_EQ(numbers::round_to(0.375, 2), 0.38);
    // A small negative number rounds to negative zero and keeps its sign, so the sign bit has to
    // be tested: -0.0 and 0.0 compare equal.
    EXPECT_TRUE(std::signbit(numbers::round_to(-0.00001, 4)));
    EXPECT_EQ(numbers::round_to_integer(2.5), 2);
    EXPECT_EQ(numbers::percent(0.125), "12%");
    EXPECT_EQ(numbers::fixed(0.5, 0), "0");
    EXPECT_EQ(numbers::with_thousands(-123456), "-123,456");
    EXPECT_EQ(numbers::size_in_words(4 << 20), "4 MB");
    EXPECT_EQ(numbers::size_in_words(1536), "1.5 KB");
    EXPECT_EQ(numbers::size_in_words(1023), "1023 bytes");
}

TEST(Numbers, TheShortestFormReadsBack) {
    // Whole numbers keep ".0" so that they read as reals. The cases sit at the edges of plain
    // notation: 0.0001 and 1000000000000000.0 are written out, 1e-05 and 1e+16 are not.
    for (const auto* form :
         {"1.0", "0.55", "0.0001", "1e-05", "1000000000000000.0", "1e+16", "-0.0"}) {
        EXPECT_EQ(numbers::shortest(numbers::parse_real(form).value()), form);
    }
}

TEST(Numbers, ParsingTakesTheWholeTextOrNothing) {
    for (const auto* bad : {"", "0.5x", "nan", "-inf", "0x10", "1e999", "+-1", "1 2"}) {
        EXPECT_FALSE(numbers::parse_real(bad)) << bad;
    }
    // Outer spaces, a plus sign and leading zeros are accepted for an integer. A decimal point is
    // not, even in "2.0", nor is a number too large for 64 bits.
    EXPECT_EQ(numbers::parse_integer(" +02 "), 2);
    EXPECT_FALSE(numbers::parse_integer("2.0"));
    EXPECT_FALSE(numbers::parse_integer("99999999999999999999"));
}

TEST(Json, WritesEachForm) {
    const auto value = *json::parse(R"({"b": [1, 1.0, {}], "a": "é😀\u007f\n"})");
    // By default the output is pure ASCII: the emoji lies beyond 16 bits and becomes the surrogate
    // pair d83d, de00. With ascii off, characters are written as they are, including the delete
    // character.
    EXPECT_EQ(json::dump(value), R"({"b": [1, 1.0, {}], "a": "\u00e9\ud83d\ude00\u007f\n"})");
    EXPECT_EQ(json::dump(value, {.compact = true, .ascii = false, .sort_keys = true}),
              "{\"a\":\"é😀\x7f\\n\",\"b\":[1,1.0,{}]}");
    EXPECT_EQ(json::dump(value["b"], {.indent = 2}), "[\n  1,\n  1.0,\n  {}\n]");
    // A byte that is not valid UTF-8 is replaced by U+FFFD, so the output remains valid JSON.
    EXPECT_EQ(json::dump("\xff"), R"("\ufffd")");
    // The plain form follows Python's notation: None and True, single quotes by default, and
    // double quotes round a text that contains an apostrophe.
    EXPECT_EQ(json::plain(*json::parse(R"([null, true, "it's", {"k": "a\n"}])")),
              R"([None, True, "it's", {'k': 'a\n'}])");
}

TEST(Json, ReadsNonFiniteNumbersOnlyWhenAsked) {
    // The same words also appear as a key and within a text after an escaped quote, where they
    // must stay text. Writing the value again has to give the source exactly.
    const std::string source = R"([NaN, {"NaN": -Infinity}, "\" Infinity", Infinity])";
    EXPECT_FALSE(json::parse(source));
    EXPECT_EQ(json::dump(*json::parse(source, {.allow_non_finite = true})), source);
}

TEST(Json, RefusesBadTextWithoutQuotingIt) {
    // Far too deep for a reader that calls itself once per level; it must be refused before the
    // stack runs out. The next line has as many kinds of bracket inside a text, where they do not
    // count as depth.
    EXPECT_FALSE(json::parse(std::string(100'000, '[') + std::string(100'000, ']')));
    EXPECT_TRUE(json::parse('"' + std::string(1000, '[') + '"'));
    EXPECT_TRUE(json::parse(R"(["\\", "\\\"[[[", [1]])", {.max_depth = 2}));
    // Here the text is a single escaped backslash. Taking its closing quote as escaped would hide
    // the brackets after it and miss that the depth is 3.
    EXPECT_FALSE(json::parse(R"(["\\", [[1]]])", {.max_depth = 2}));
    // The length of 6 takes in the zero byte and "junk" after it, so a reader that stopped at the
    // zero would wrongly accept a plain 1.
    EXPECT_FALSE(json::parse(std::string("1\0junk", 6)));
    EXPECT_FALSE(json::parse("1e999"));
    EXPECT_EQ(json::parse("{\n secret").error().message, "invalid JSON at line 2, column 2");
}

TEST(Json, KeepsOnlyTheChosenKeysOfTheTopMapButChecksTheRest) {
    constexpr std::array<std::string_view, 2> KEPT{"a", "c"};
    const auto kept = [&](std::string_view source) {
        auto parsed = json::parse(source, {.kept_keys = KEPT});
        return parsed ? json::dump(*parsed) : "refused";
    };
    // The choice applies to the outermost map only: "b" inside the list under "c" survives. The
    // repeated "a" takes the later value, 2, but keeps its earlier place.
    EXPECT_EQ(kept(R"({"b": {"a": [1, {"c": 2}]}, "a": 1, "d": "x", "c": [{"b": 3}], "a": 2})"),
              R"({"a": 2, "c": [{"b": 3}]})");
    EXPECT_EQ(kept(R"([{"b": 1}, 2])"), R"([{"b": 1}, 2])");
    EXPECT_EQ(kept(R"({"b": [[], {}], "a": null})"), R"({"a": null})");
    // Each fault but the last lies within the dropped "b", and the last breaks off there. Leaving
    // a key out of the result must not leave its value unchecked.
    for (const auto* bad : {R"({"b": [1,], "a": 1})", R"({"b": 1e999, "a": 1})",
                            R"({"b": "\ud800", "a": 1})", R"({"a": 1, "b": {)"}) {
        EXPECT_EQ(kept(bad), "refused") << bad;
    }
}

TEST(Json, FieldsTellAbsentNullAndWrongTypeApart) {
    const auto value = *json::parse(R"({"null": null, "text": "false", "map": {"n": 2}})");
    // Looking further into an absent field gives another absent field instead of an error, so a
    // chain of lookups needs no check at each step.
    EXPECT_TRUE(json::field(value, "other")["deeper"].absent());
    EXPECT_TRUE(json::field(value, "null").is_null());
    // The text "false" is not a boolean, and being a non-empty text it even counts as true.
    EXPECT_FALSE(json::field(value, "text").boolean());
    EXPECT_TRUE(json::field(value, "text").truthy());
    EXPECT_EQ(json::field(value, "map")["n"].number(), 2.0);
}

enum class Colour { Red, Green };
VELMORA_WORDS(Colour, {Colour::Red, "red"}, {Colour::Green, "green"})

struct Sample {
    std::string id;
    int count = 7;
    Colour class_ = Colour::Red;
    std::optional<double> weight;
    // The two layers keep three cases apart: left out, given as null, and given as text. A plain
    // optional, like the weight above, is written as null when it was left out.
    Omittable<std::optional<std::string>> note;
    OrderedMap<std::string, std::vector<int>> lists;
    static constexpr std::array REQUIRED{"id"};
};
VELMORA_RECORD(Sample, id, count, class_, weight, note, lists)

std::string round_trip(std::string_view source) {
    // Writes the record both ways, through a JSON value and directly, and requires the same text,
    // so each case below tests both writers at once.
    const auto sample = *json::decode<Sample>(*json::parse(source));
    const auto text = json::dump(json::encode(sample));
    json::Writer direct({});
    direct.write(sample);
    EXPECT_EQ(std::move(direct).finish(), text);
    return text;
}

TEST(Record, KeepsDefaultsOrderAndAbsence) {
    EXPECT_EQ(round_trip(R"({"id": "a", "spare": 1})"),
              R"({"id": "a", "count": 7, "class": "red", "weight": null, "lists": {}})");
    // Fields come out in the record's order, not the input's, while the keys of the inner map stay
    // as given. The weight 1 becomes 1.0, and 2.0 is accepted as the integer 2.
    EXPECT_EQ(
        round_trip(R"({"lists": {"z": [2.0], "a": []}, "note": null, "weight": 1, "id": ""})"),
        R"({"id": "", "count": 7, "class": "red", "weight": 1.0, "note": null, )"
        R"("lists": {"z": [2], "a": []}})");
}

TEST(Record, ReportsEveryMismatchWithItsPlace) {
    const auto decoded = json::decode<Sample>(
        *json::parse(R"({"count": 3000000000, "class": "blue", "lists": {"k": [1, 1.5]}})"));
    ASSERT_FALSE(decoded);
    const auto& mismatches = decoded.error().mismatches;
    // Decoding goes on past the first fault. 3000000000 does not fit an int of 32 bits and counts
    // as the wrong type, just as 1.5 does; the absent "id" comes first because mismatches follow
    // the record's order.
    EXPECT_THAT(lists::map(mismatches, &json::Mismatch::kind),
                ElementsAre("missing", "int_type", "enum", "int_type"));
    EXPECT_EQ(json::dump(mismatches.back().path), R"(["lists", "k", 1])");
}

// Holds any text, known or not. " red" with its space is an unknown word and is written back
// unchanged, whereas a number is still a mismatch.
struct Said {
    OpenWord<Colour> colour;
};
VELMORA_RECORD(Said, colour)

TEST(Record, AnOpenWordKeepsAWordOutsideItsVocabulary) {
    for (const auto& [source, known] :
         {std::pair{R"({"colour": "red"})", std::optional{Colour::Red}},
          {R"({"colour": " red"})", std::nullopt},
          {R"({"colour": "blue"})", std::nullopt}}) {
        const auto said = *json::decode<Said>(*json::parse(source));
        EXPECT_EQ(said.colour.known(), known) << source;
        EXPECT_EQ(said.colour == Colour::Red, known.has_value()) << source;
        EXPECT_EQ(json::dump(json::encode(said)), source);
    }
    const auto wrong = json::decode<Said>(*json::parse(R"({"colour": 1})"));
    EXPECT_EQ(wrong.error().mismatches.at(0).kind, "string_type");
}

/// A count that may also be spelt out, as a client might send it.
struct Tally {
    int value = 0;
    // Decoding calls this in place of its usual rules. The failure's text is passed on to the
    // caller, which adds the path in front of it.
    static Result<Tally> read(const Json& given) {
        if (given == "none") return Tally{};
        if (given.is_number_integer()) return Tally{given.get<int>()};
        return Failure{"A tally is a whole number or \"none\"."};
    }
};

struct Tallied {
    std::vector<Tally> tallies;
};
VELMORA_RECORD(Tallied, tallies)

TEST(Record, AValueThatReadsItselfIsReadByItsOwnRule) {
    const auto read = json::decode<Tallied>(*json::parse(R"({"tallies": [3, "none"]})"));
    EXPECT_THAT(lists::map(read->tallies, &Tally::value), ElementsAre(3, 0));

    const auto wrong = json::decode<Tallied>(*json::parse(R"({"tallies": [3, "x", 1.5]})"));
    ASSERT_FALSE(wrong);
    const auto& mismatches = wrong.error().mismatches;
    // Both bad entries are reported although the good 3 comes before them, and the overall message
    // uses the first: index 1, the text "x".
    ASSERT_EQ(mismatches.size(), 2U);
    EXPECT_EQ(json::dump(mismatches[1].path), R"(["tallies", 2])");
    EXPECT_EQ(wrong.error().message, R"(tallies.1: A tally is a whole number or "none".)");
}

TEST(OrderedMap, AKeyKeepsItsFirstPlace) {
    // The repeated "z" overwrites the value but not the place, so 4 stands in front. Erasing "m"
    // must leave the lookup of "a", which stood after it, correct.
    OrderedMap<std::string, int> map{{"z", 1}, {"m", 2}, {"a", 3}, {"z", 4}};
    map.erase("m");
    ++map["a"];
    EXPECT_EQ(json::dump(json::encode(map)), R"({"z": 4, "a": 4})");
}

// In quadratic time this would outlast the test program's time limit.
TEST(Json, ReadsAMapOfVeryManyKeys) {
    std::string source = "{";
    for (int key = 0; key < 200'000; ++key) source += fmt::format("\"{}\":0,", key);
    // The last key repeats the first, so the size stays at 200,000 and the front entry changes
    // from 0 to 1.
    const Json map = json::parse(source + "\"0\":1}").value();
    EXPECT_EQ(map.size(), 200'000);
    EXPECT_EQ(map.front(), 1);
}

}  // namespace
}  // namespace velmora
