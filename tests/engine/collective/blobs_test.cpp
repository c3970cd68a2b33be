/*
 * Checks the text blobs in which invites, artifacts and mediation checkpoints travel between
 * installations. Each is a JSON envelope of data and checksum, encoded as base64url. Decoding
 * refuses a malformed envelope first, then a wrong checksum, then missing fields, and reports the
 * reason as an error message.
 */
#include "engine/collective/blobs.hpp"

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "support/crypto.hpp"
#include "support/text.hpp"

namespace velmora::engine::collective {
namespace {

using crypto::base64url_encode;
using testing::StartsWith;

std::string refusal(const Result<Json>& decoded) {
    return decoded ? "accepted" : decoded.error().message;
}

TEST(Blobs, EachKindDecodesToWhatWasEncoded) {
    const Artifact artifact{
        .participant_name = "Zoë",
        .furthers = {{"Choir 🎶", {{"BOUGH_CARE", 1.0}}}},
        .options = {{"Move", {physics::rated("BOUGH_CARE", physics::Severity::Strain)}, 1e-05}}};
    // Decoded data has its keys in sorted order, so the expected text is sorted as well.
    const json::Style sorted{.sort_keys = true};
    EXPECT_EQ(json::dump(*decode_collective_artifact(encode_collective_artifact(artifact))),
              json::dump(json::encode(artifact), sorted));

    const Json node = {{"round", 1}, {"score", 1.0}};
    const auto checkpoint = decode_mediation_checkpoint(encode_mediation_checkpoint("S1", node));
    // The integer 1 and the floating 1.0 must keep their different forms on the way through.
    EXPECT_EQ(json::dump(checkpoint->at("node")), R"({"round": 1, "score": 1.0})");

    auto pasted = encode_collective_invite("Café plan", {{"A", "x/y"}}, "Now what?");
    // A line break inside and blanks round the blob, as pasting adds them, must not matter.
    pasted.insert(40, "\r\n");
    EXPECT_EQ(decode_collective_invite("  " + pasted + "\n")->at("project_name"), "Café plan");
}

TEST(Blobs, AreWrittenInTheFormThatOtherInstallationsRead) {
    // The creation time is part of the data and so of the checksum, which makes a fixed clock
    // necessary.
    const kit::FakeClock clock(*clock::parse_iso("2025-03-04T09:15:02.123456"));
    // The checksum is taken over the data with sorted keys, no spaces and non-ASCII characters
    // escaped; its first 16 hex digits are kept. The envelope itself is written with spaces after
    // commas and colons.
    const auto checksum = crypto::sha256_hex(
        R"({"created_at":"2025-03-04T09:15:02.123456","options":[{"description":"x/y","name":"A"}],)"
        R"("project_name":"Caf\u00e9 plan","situation":""})");
    EXPECT_EQ(*crypto::base64url_decode(encode_collective_invite("Café plan", {{"A", "x/y"}})),
              R"({"checksum": ")" + checksum.substr(0, 16) +
                  R"(", "data": {"created_at": "2025-03-04T09:15:02.123456", "options": )"
                  R"([{"description": "x/y", "name": "A"}], "project_name": "Caf\u00e9 plan", )"
                  R"("situation": ""}})");
}

TEST(Blobs, TheChecksumSeesEveryNumberExactly) {
    const std::string envelope = R"({"data": {"session_id": "S", "node": [
        1, 1.0, 0.00001, 1e16, -0.0, NaN, -Infinity, 123456789012345678901234567890,
        -9223372036854775809, "12345678901234567890 é😀\u007f/"]}, "checksum": "f7c6e964000465af"})";
    EXPECT_EQ(refusal(decode_mediation_checkpoint(base64url_encode(envelope))), "accepted");
    // Turning 1 into 1.0 keeps the value, and changing the last of thirty digits is lost in a
    // double. Both must break the checksum, so numbers have to be compared as written.
    for (const auto& [from, to] : {std::pair{" 1,", " 1.0,"}, {"67890,", "67891,"}}) {
        const auto edited = base64url_encode(text::replace(envelope, from, to));
        EXPECT_EQ(refusal(decode_mediation_checkpoint(edited)),
                  "checksum mismatch — checkpoint is corrupted or was edited");
    }
}

TEST(Blobs, DamagedAndForeignOnesAreRefused) {
    const kit::FakeClock clock;
    const auto good = encode_collective_invite("Plan", {{"A", ""}});
    // Guards the case that trims the padding, which would otherwise leave the blob intact.
    ASSERT_TRUE(good.ends_with('='));
    // A parser that recurses for each bracket could exhaust the stack here; the decoder has to
    // refuse instead.
    const auto deep = std::string(100'000, '[') + std::string(100'000, ']');
    const std::pair<std::string, std::string> cases[] = {
        {"", "malformed invite: "},
        {text::trim_right(good, "="), "malformed invite: "},
        {good.substr(0, 80), "malformed invite: "},
        {"\u00a0" + good, "malformed invite: "},
        {base64url_encode("\"\xff\""), "malformed invite: "},
        {base64url_encode("[]"), "malformed invite: "},
        {base64url_encode(R"({"checksum": "", "data": )" + deep + "}"), "malformed invite: "},
        {base64url_encode("{}"), "malformed invite: 'data'"},
        {base64url_encode(R"({"data": {}})"), "malformed invite: 'checksum'"},
        {base64url_encode(R"({"data": {}, "checksum": 1})"), "checksum mismatch — invite is"},
        {encode_collective_invite("Plans", {}), "missing required fields (project_name, options)"},
        {encode_mediation_checkpoint("S", 1), "missing required fields (project_name, options)"},
    };
    for (const auto& [blob, message] : cases) {
        EXPECT_THAT(refusal(decode_collective_invite(blob)), StartsWith(message))
            << blob.substr(0, 80);
    }
    // A valid invite passes the checksum but lacks the artifact's fields.
    EXPECT_EQ(refusal(decode_collective_artifact(good)),
              "missing required fields (participant_name, options)");
    // Empty options are accepted in an artifact, though an invite without options is refused, and
    // a null node counts as present.
    EXPECT_TRUE(decode_collective_artifact(encode_collective_artifact({.participant_name = "A"})));
    EXPECT_TRUE(decode_mediation_checkpoint(encode_mediation_checkpoint("S", nullptr)));
}

}  // namespace
}  // namespace velmora::engine::collective
