#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/record.hpp"

namespace velmora {

/// `prefix` and then random upper-case hexadecimal digits, as in "LAW_3F09C2A17B5E48D0".
std::string random_id(std::string_view prefix, std::size_t digits);

/// A usable node id from whatever a model or a caller offered: the trimmed text, or, for an empty
/// value or the placeholders "None" and "null", a fresh "NODE_" id, announced on the console.
std::string sanitize_node_id(const Json& raw_id);

/// The part of a node id that comes from a name: lower-cased, each run of characters other than a
/// to z and 0 to 9 as one "_", none at either end, then cut to `length` code points.
std::string lower_slug(std::string_view name, std::size_t length = 40);

/// The local time, as in "2025-03-07 14:05:09".
std::string timestamp_now();

/// Who the engine says it is. Nothing is signed: `signature_type` is a label.
struct IdentitySignature {
    std::string user_id = "VELMORA_01";
    std::string role = "System Velmora";
    std::string signature_type = "RSA-PSS";
    std::string timestamp;
};
VELMORA_RECORD(IdentitySignature, user_id, role, signature_type, timestamp)

IdentitySignature get_user_identity_signature();

}  // namespace velmora
