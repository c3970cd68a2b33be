#pragma once

#include <string>

#include "support/crypto.hpp"
#include "support/json.hpp"

namespace velmora::kit {

/// A blob of any payload, sealed as another installation would seal it, so that its checksum holds.
inline std::string sealed(const Json& payload) {
    const auto canonical = json::dump(payload, {.compact = true, .sort_keys = true});
    return crypto::base64url_encode(
        json::dump({{"checksum", crypto::sha256_hex(canonical).substr(0, 16)}, {"data", payload}},
                   {.sort_keys = true}));
}

}  // namespace velmora::kit
