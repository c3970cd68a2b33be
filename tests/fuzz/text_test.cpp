/*
 * Calls the parsers and text helpers directly on mutated input and checks properties that must
 * hold whatever the input is: a value survives being written and read again, text stays valid
 * UTF-8, lines keep to their width and scores keep to their range. Each test hands run its seeds
 * and a callback, and the callback works out what to expect from the input itself. Where a result
 * is dropped, the call just has to come back.
 */
#include <gmock/gmock.h>

#include "engine/collective/blobs.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/verdict/rating_reply.hpp"
#include "fuzz/fuzz.hpp"
#include "physics/incoherence.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/layout.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::fuzz {
namespace {

namespace collective = engine::collective;

// Mixes raw and escaped characters, a surrogate pair, an empty key and the largest unsigned 64-bit
// integer. It has to stay strict JSON, because the Blobs test reads it with Json::parse.
constexpr char DOCUMENT[] =
    R"({"a": [1, -2.5e-3, true, null, {"b": "é\n\u00e9\ud83d\ude00\\"}], "": {"c": 18446744073709551615}})";
constexpr char RATINGS[] =
    R"({"impacts": [{"id": "ROOT_REASON", "severity": "DESTROY", "impact": -1.0, "reason": "It's so"},)"
    R"( {"id": "BOUGH_CARE", "severity": "strain"}]})";

// Two texts that differ only in their blanks come out equal.
std::string without_blanks(std::string_view text) {
    return text::join(text::words(text), "");
}

TEST(Fuzz, Json) {
    run({DOCUMENT, "[NaN, -Infinity, \"NaN\"]", R"({"a": [[[0]]], "b": {}, "a": 1})"},
        [](const std::string& input) {
            const auto value = json::parse(input, {.allow_non_finite = true});
            if (!value) return;
            const auto written = json::dump(*value);
            // Where Json's own parser takes the input as well, both must read the same value. That
            // includes the seed that has the key "a" twice.
            if (Json::accept(input)) {
                EXPECT_EQ(written, json::dump(Json::parse(input)));
            }
            // Each style must read back to the same value. The written texts are compared, not the
            // values, because a NaN is not equal to itself.
            for (const auto& style : {json::Style{}, json::WIRE, json::Style{.indent = 2}}) {
                const auto again =
                    json::parse(json::dump(*value, style), {.allow_non_finite = true});
                EXPECT_EQ(json::dump(again.value()), written);
            }
            EXPECT_TRUE(text::is_valid_utf8(json::literal(*value)));
        });
}

TEST(Fuzz, Text) {
    const std::vector<std::string> seeds{
        "A well-meant rule--and its\tmother-in-law’s STRAßE:  中文 too.\r\nNext",
        "2025-03-07T14:05:09.250000+01:00", " -1.5e3 "};
    run(seeds, [](const std::string& bytes) {
        // A mutation can cut a character in half, so the bytes are repaired before they reach
        // functions that work on whole characters.
        const auto input = text::repair_utf8(bytes);
        ASSERT_TRUE(text::is_valid_utf8(input));
        EXPECT_EQ(text::head(input, 7) + text::skip(input, 7), input);
        EXPECT_TRUE(text::is_valid_utf8(text::title(input) + text::upper(text::trim(input))));

        // The settings come from the input's size, so a failing input fails again in the same way.
        // With 35 bytes the width is 1 + 35 % 30 = 6 columns, and as 35 is odd, hyphens are no
        // place to break.
        const auto columns = static_cast<text::Width>(1 + bytes.size() % 30);
        const auto lines = text::wrap(input, columns, {.break_on_hyphens = bytes.size() % 2 == 0});
        for (const auto& line : lines) ASSERT_LE(text::width(line), columns);
        // Wrapping may move or drop blanks but must not lose, add or reorder other text.
        EXPECT_EQ(without_blanks(text::join(lines, "\n")), without_blanks(input));

        if (const auto time = clock::parse_iso(input)) clock::iso_utc(*time);
        if (const auto real = numbers::parse_real(input)) {
            EXPECT_EQ(numbers::parse_real(numbers::shortest(*real)), real);
            numbers::round_to_integer(numbers::round_to(*real, 4));
        }
    });
}

TEST(Fuzz, ModelReplies) {
    // Besides plain JSON there is a reply with chatter and a code fence around it, and one in
    // Python's notation with a trailing comma and no end.
    const std::vector<std::string> seeds{
        RATINGS, fmt::format("Here it is:\n```json\n{}\n```\n<|user|> [1]", RATINGS),
        "{{'id': 'ROOT_AGENCY', 'ok': True, 'n': None, \"t\": \"string\", 'list': ['a',],"};
    run(seeds, [](const std::string& bytes) {
        const auto said = text::repair_utf8(bytes);
        const auto reply = inference::Reply::of(said);
        engine::strip_llm_artifacts(said);
        engine::read_list(reply);
        // A reader that finds nothing contributes a null, so the rating code below has to cope
        // with that as well.
        for (const auto& value :
             {engine::read_map(reply).value_or(nullptr),
              engine::safe_atomic_parse(reply).value_or(nullptr), engine::safe_json_parse(said)}) {
            static_cast<void>(engine::verdict::read_ratings(value));
            const auto impacts = physics::read_impact_list(json::field(value, "impacts").value());
            const double score = physics::compute_executive_incoherence(impacts).score;
            // A NaN fails both comparisons, so it is caught here too.
            EXPECT_TRUE(score >= 0.0 && score <= 1.0) << score;
        }
    });
}

TEST(Fuzz, Blobs) {
    const auto blob = collective::encode_mediation_checkpoint("M1", Json::parse(DOCUMENT));
    run({blob, crypto::base64url_decode(blob).value(), DOCUMENT}, [](const std::string& input) {
        // The input is tried as it is and encoded. Mutations of the decoded seed need the second
        // form to get past the base64 layer.
        for (const auto& pasted : {input, crypto::base64url_encode(input)}) {
            // Whatever gets past the checksum is what was sealed.
            if (const auto payload = collective::decode_mediation_checkpoint(pasted)) {
                EXPECT_EQ(payload->at("session_id"), "M1");
            }
            EXPECT_FALSE(collective::decode_collective_artifact(pasted));
            EXPECT_FALSE(collective::decode_collective_invite(pasted));
        }
        if (const auto node = json::parse(input, {.max_depth = 100, .allow_non_finite = true})) {
            const auto sealed = collective::encode_mediation_checkpoint("M2", *node);
            // The node comes back with its keys sorted, so the expected text is written in that
            // order.
            EXPECT_EQ(json::dump(collective::decode_mediation_checkpoint(sealed)->at("node")),
                      json::dump(*node, {.sort_keys = true}));
        }
    });
}

}  // namespace
}  // namespace velmora::fuzz
