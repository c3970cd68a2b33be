/*
 * Builds ids and time stamps from the random, text and clock helpers; nothing here compares a
 * random id with those in use.
 */
#include "support/ids.hpp"

#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/crypto.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora {

std::string random_id(std::string_view prefix, std::size_t digits) {
    return std::string(prefix) + text::upper(crypto::random_hex(digits));
}

std::string lower_slug(std::string_view name, std::size_t length) {
    static const Regex others("[^a-z0-9]+");
    // The cut comes last, so a short `length` can leave a "_" at the end: "Ab, cd" becomes
    // "ab_cd", and cut to 3 "ab_".
    return text::head(text::trim(others.replace(text::lower(name), "_"), "_"), length);
}

std::string sanitize_node_id(const Json& raw_id) {
    const auto offered = json::plain(raw_id);
    const bool placeholder = offered == "None" || offered == "null" || text::is_blank(offered);
    // `truthy` turns away 0, false and empty lists, whose plain forms are not blank.
    if (json::truthy(raw_id) && !placeholder) return text::trim(offered);

    auto id = "NODE_" + crypto::random_hex(12);
    console::line("[ID SANITIZER]: Invalid ID '{}' replaced with {}", offered, id);
    return id;
}

std::string timestamp_now() {
    return clock::format_local(clock::now(), "%Y-%m-%d %H:%M:%S");
}

IdentitySignature get_user_identity_signature() {
    return {.timestamp = timestamp_now()};
}

}  // namespace velmora
