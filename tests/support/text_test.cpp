/*
 * Tests the text helpers, line wrapping, regular expressions and template filling on input where
 * bytes, code points and drawn characters differ. Most expectations would fail if a helper counted
 * or cut bytes, because the samples mix ASCII with longer UTF-8 sequences. The rest pin down edge
 * cases such as negative widths, invalid bytes and absent groups.
 */
#include "support/text.hpp"

#include <gmock/gmock.h>

#include "support/fill.hpp"
#include "support/layout.hpp"
#include "support/regex.hpp"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(Text, CutsAndPaddingCountCodePoints) {
    EXPECT_EQ(text::length("δ═😀"), 3u);
    EXPECT_EQ(text::head("δ═😀x", 2), "δ═");
    EXPECT_EQ(text::tail("δ═😀x", 2), "😀x");
    EXPECT_EQ(text::tail("δ", 5), "δ");
    EXPECT_EQ(text::ellipsize("δδδ", 3), "δδδ");
    // The limit covers the text that is kept; the dots come on top of it.
    EXPECT_EQ(text::ellipsize("δδδδ", 3), "δδδ...");
    // Three cells of padding cannot be split evenly, so the odd one goes to the right.
    EXPECT_EQ(text::centre("δ", 4, "═"), "═δ══");
    EXPECT_EQ(text::pad_right("long", -3), "long");
}

TEST(Text, CaseAndWhiteSpaceAreUnicodes) {
    EXPECT_EQ(text::upper("straße"), "STRASSE");
    // A sigma at the end of a word has its own lower-case form, so the mapping depends on the
    // neighbours.
    EXPECT_EQ(text::lower("ΟΔΟΣ É"), "οδος é");
    EXPECT_EQ(text::title("it's éTÉ_2nd"), "It'S Été_2Nd");
    EXPECT_EQ(text::trim("\u00a0\u2003 a b\u3000\n"), "a b");
    // The quotes share their leading UTF-8 bytes, so trimming by bytes would damage the inner
    // ones.
    EXPECT_EQ(text::trim("“‘a’”", "“”"), "‘a’");
    EXPECT_THAT(text::words(" a\u00a0b\tc "), ElementsAre("a", "b", "c"));
    // A carriage return with its newline is one break, U+2028 followed by a newline is two, and a
    // final newline adds no empty line.
    EXPECT_THAT(text::lines("a\r\nb\u2028\nc\n"), ElementsAre("a", "b", "", "c"));
}

TEST(Text, RepairsEachInvalidSequence) {
    // The cut-off two-byte sequence becomes one mark, not two. The literal is split because "b"
    // would otherwise be read as a hex digit.
    EXPECT_EQ(text::repair_utf8("a\xff"
                                "b\xe2\x82"),
              "a\uFFFDb\uFFFD");
    EXPECT_FALSE(text::is_valid_utf8("\xed\xa0\x80"));
    EXPECT_FALSE(text::is_valid_utf8("\xc0\xaf"));
}

TEST(Text, AWholeWordHasNoWordCharacterBesideIt) {
    EXPECT_FALSE(text::contains_word("incorrect", "correct"));
    EXPECT_FALSE(text::contains_word("éyes yes_", "yes"));
    // The search must go on past "yesterday", where the first match is only part of a word.
    EXPECT_TRUE(text::contains_word("yesterday, “yes”", "yes"));
}

TEST(Text, OneLineShowsInTheOrderWrittenAndVisibleMeansDrawn) {
    struct Case {
        const char* text;
        bool one_line;
        bool shows;
    };
    // The joiner inside an emoji is harmless, but direction controls disqualify a line since they
    // change the order in which it is shown. Blank and zero-width characters fit on one line yet
    // draw nothing.
    for (const auto& [given, one_line, shows] : std::initializer_list<Case>{
             {"Morning runs 🏃‍♀️", true, true},
             {"a\n\n[ADD LEAF]: x", false, true},
             {"a\tb", false, true},
             {"a\u2028b", false, true},
             {"a\u0085b", false, true},
             {"abc\u202Efed", false, true},
             {"\u2066a", false, true},
             {"\u200B", true, false},
             {"\u00a0\u3000\uFEFF\u00AD", true, false},
             {"", true, false},
         }) {
        EXPECT_EQ(text::is_one_line(given), one_line) << given;
        EXPECT_EQ(text::shows_anything(given), shows) << given;
    }
}

TEST(Wrap, BreaksAtBlanksHyphensAndInsideLongWords) {
    EXPECT_THAT(text::wrap("a  well-known fact", 9), ElementsAre("a  well-", "known", "fact"));
    // A word longer than a line starts in the room that is left: two letters after "so ", then
    // five.
    EXPECT_THAT(text::wrap("so δδδδδδδ", 5), ElementsAre("so δδ", "δδδδδ"));
    EXPECT_THAT(text::wrap("a\tb\nc", 20), ElementsAre("a       b c"));
    // Indents count towards the width: "- one two" would take nine columns of six.
    EXPECT_THAT(text::wrap("one two", 6, {.first_indent = "- ", .next_indent = "  "}),
                ElementsAre("- one", "  two"));
    // A width below one still places one character per line, so wrapping ends.
    EXPECT_THAT(text::wrap("ab", -1), ElementsAre("a", "b"));
    EXPECT_THAT(text::wrap(" \n ", 10), IsEmpty());
}

TEST(Regex, KnowsUnicodeAndAbsentGroups) {
    const auto match = Regex(R"((?i)\b(É\w+)(!)?)").search("l'été.");
    ASSERT_TRUE(match);
    EXPECT_THAT(match->groups, ElementsAre("été", "été", std::nullopt));
    // The empty match is found before, between and after the two characters, never inside the
    // bytes of the second.
    EXPECT_EQ(Regex("x*").replace("aδ", "-"), "-a-δ-");
    EXPECT_TRUE(Regex(Regex::escape("a.(δ) $")).match_whole("a.(δ) $"));
    EXPECT_THROW(Regex("("), std::invalid_argument);
}

TEST(Regex, SurvivesLongAndInvalidInput) {
    EXPECT_TRUE(Regex("(a|b)*c").found_in(std::string(200'000, 'a') + "c"));
    EXPECT_TRUE(Regex("b").found_in("\xff"
                                    "b"));
}

TEST(Fill, NeverReadsAFillingAsAHole) {
    // Filling is a single pass: the "${n}" that comes from `a` stays as it is, while the
    // template's own "${n}" becomes 2.
    EXPECT_EQ(fill("${a} {b} $5 ${n}", {{"a", "${n}"}, {"n", 2}}), "${n} {b} $5 2");
    EXPECT_THROW(fill("${forgotten}", {}), std::logic_error);
}

}  // namespace
}  // namespace velmora
