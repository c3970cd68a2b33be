/*
 * Packs a JSON payload and its checksum into one line of text, and unpacks such a line again with
 * a reason for each refusal. The encoders meet in seal and the decoders in unseal, which is told
 * by a Kind what to require and how to word a refusal. Reading goes from base64 to UTF-8 to JSON
 * to checksum to required keys, and each step relies on the one before. Writer and reader must
 * agree on the canonical text byte for byte, or intact blobs are refused as edited.
 */
#include "engine/collective/blobs.hpp"

#include <algorithm>

#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::collective {
namespace {

// Both sides hash this form. Changing it makes blobs from installations with the former style fail
// their checksum.
constexpr json::Style CANONICAL{.compact = true, .sort_keys = true};
constexpr json::ParseOptions AS_DUMPED{.allow_non_finite = true};
// Sixteen hex digits keep 64 of the 256 bits of the hash.
constexpr std::size_t CHECKSUM_DIGITS = 16;

/// A blob does not say what it is: the kinds are told apart by their two required keys.
struct Kind {
    /// Must be filled.
    std::string_view subject;
    /// Must be present.
    std::string_view content;
    // When false, the content must also be truthy: an artifact with an empty list of options
    // passes, an invite with one is refused.
    bool content_may_be_empty;
    // A prefix to which the reason is appended; the two texts after it are shown whole.
    const char* malformed;
    const char* edited;
    const char* incomplete;
};

constexpr Kind ARTIFACT{
    .subject = "participant_name",
    .content = "options",
    .content_may_be_empty = true,
    .malformed = "malformed artifact: ",
    .edited = "checksum mismatch — artifact is corrupted or was edited",
    .incomplete = "missing required fields (participant_name, options)",
};
constexpr Kind INVITE{
    .subject = "project_name",
    .content = "options",
    .content_may_be_empty = false,
    .malformed = "malformed invite: ",
    .edited = "checksum mismatch — invite is corrupted or was edited",
    .incomplete = "missing required fields (project_name, options)",
};
constexpr Kind CHECKPOINT{
    .subject = "session_id",
    .content = "node",
    .content_may_be_empty = true,
    .malformed = "malformed checkpoint: ",
    .edited = "checksum mismatch — checkpoint is corrupted or was edited",
    .incomplete = "missing required fields (session_id, node)",
};

std::string checksum_of(std::string_view canonical) {
    return crypto::sha256_hex(canonical).substr(0, CHECKSUM_DIGITS);
}

// Only the payload is hashed, in its compact form. The envelope may be spaced differently, because
// the reader derives the canonical text anew.
std::string seal(const Json& payload) {
    const Json envelope = {{"checksum", checksum_of(json::dump(payload, CANONICAL))},
                           {"data", payload}};
    return crypto::base64url_encode(json::dump(envelope, {.sort_keys = true}));
}

/// Passes over the blanks and line breaks that pasting adds, but takes lost padding for a cut.
Result<std::string> decode_pasted_base64(std::string_view blob) {
    // Checked first, because the loop below drops characters it does not know and would hide such
    // damage. The unsigned type matters: where char is signed, these bytes are negative and would
    // never exceed 0x7F.
    if (std::ranges::any_of(blob, [](unsigned char c) { return c > 0x7F; })) {
        return Failure{"it holds a character outside ASCII"};
    }
    std::string digits;
    std::size_t padding = 0;
    bool padded = false;
    for (const char c : blob) {
        if (c == '=') {
            // Padding counts only if it completes a group of four. With two digits in the group,
            // the first "=" gives 2 + 1 = 3 and the second 2 + 2 = 4, which ends the reading.
            // After no digit or one digit of a group, "=" is passed over.
            const auto in_group = digits.size() % 4;
            padded = in_group >= 2 && in_group + ++padding == 4;
            if (padded) break;
        } else if (text::is_alphanumeric(c) || text::contains("-_+/", {&c, 1})) {
            digits += c == '+' ? '-' : c == '/' ? '_' : c;
            padding = 0;
        }
    }
    // A cut that falls exactly between groups passes here and is left to the JSON parser and the
    // checksum. A remainder of one digit cannot pass, since padding needs at least two.
    if (digits.size() % 4 != 0 && !padded) return Failure{"its base64 is cut short"};
    return crypto::base64url_decode(digits).value();
}

/// The canonical text of a well-formed envelope's payload. The parser would round an integer beyond
/// 64 bits, so long ones pass through it as texts that no input can imitate.
std::string canonical_payload(std::string_view envelope) {
    // The first alternative consumes whole JSON strings and discards them, so digits inside a
    // string are never touched. The second takes integers of 19 digits or more, the length at
    // which the signed 64-bit limit, 9223372036854775807, can be exceeded. Fractions and exponents
    // are kept out by the surrounding lookarounds.
    static const Regex long_integer(
        R"re("(?:[^"\\]++|\\.)*+"(*SKIP)(*FAIL)|(?<![\w.+-])-?\d{19,}+(?![\w.]))re");
    const auto marker = crypto::random_hex(32);
    const auto marked = long_integer.replace(envelope, [&](const Match& number) {
        return fmt::format("\"{0}{1}{0}\"", marker, number.group());
    });
    // Dereferenced unchecked, because read_envelope has already parsed this text and found "data"
    // in it; a number replaced by a string leaves the JSON valid.
    const auto canonical = json::dump(json::parse(marked, AS_DUMPED)->at("data"), CANONICAL);
    return text::replace(text::replace(canonical, '"' + marker, ""), marker + '"', "");
}

// The payload comes from the plain parse, so the exact digits of a very long integer serve the
// checksum only.
struct Envelope {
    Json payload;
    bool intact;
};

Result<Envelope> read_envelope(std::string_view blob) {
    const auto source = decode_pasted_base64(blob);
    if (!source) return source.error();
    if (!text::is_valid_utf8(*source)) return Failure{"it is not UTF-8"};
    const auto envelope = json::parse(*source, AS_DUMPED);
    if (!envelope) return envelope.error();
    if (!envelope->is_object()) return Failure{"it is not a JSON object"};
    // The reason is just the quoted key, which gives "malformed invite: 'data'" once the prefix is
    // added.
    for (const auto* member : {"data", "checksum"}) {
        if (!envelope->contains(member)) return Failure{fmt::format("'{}'", member)};
    }
    const auto claimed = json::field(*envelope, "checksum").text();
    return Envelope{envelope->at("data"), claimed == checksum_of(canonical_payload(*source))};
}

// The checksum is judged before the keys, so a blob that lost a key through editing is reported as
// edited. An intact blob of another kind gets past the checksum and is refused here for its keys.
Result<Json> unseal(std::string_view blob, const Kind& kind) {
    auto envelope = read_envelope(blob);
    if (!envelope) return Failure{kind.malformed + envelope.error().message};
    if (!envelope->intact) return Failure{kind.edited};

    const auto content = json::field(envelope->payload, kind.content);
    const bool has_content = kind.content_may_be_empty ? !content.absent() : content.truthy();
    if (!has_content || !json::field(envelope->payload, kind.subject).truthy()) {
        return Failure{kind.incomplete};
    }
    return std::move(envelope->payload);
}

}  // namespace

std::string encode_collective_artifact(const Artifact& artifact) {
    return seal(json::encode(artifact));
}

Result<Json> decode_collective_artifact(std::string_view blob) {
    return unseal(blob, ARTIFACT);
}

std::string encode_collective_invite(
    std::string_view project_name, const std::vector<project_store::ProjectState::Option>& options,
    std::string_view situation) {
    return seal({{"project_name", project_name},
                 {"options", json::encode(options)},
                 {"situation", situation},
                 {"created_at", clock::iso_local(clock::now())}});
}

Result<Json> decode_collective_invite(std::string_view blob) {
    return unseal(blob, INVITE);
}

std::string encode_mediation_checkpoint(std::string_view session_id, const Json& node) {
    return seal({{"session_id", session_id},
                 {"node", node},
                 {"created_at", clock::iso_local(clock::now())}});
}

Result<Json> decode_mediation_checkpoint(std::string_view blob) {
    return unseal(blob, CHECKPOINT);
}

}  // namespace velmora::engine::collective
