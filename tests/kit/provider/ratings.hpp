#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "support/json.hpp"

namespace velmora::kit {

/// The phrases by which a script knows the transducer's calls.
inline constexpr const char* RATE_MAXIM = "CONSTITUTIVE LAW:";
inline constexpr const char* RATE_RULE = "PROPOSED ACTION:";
/// A team's option, Bough by Bough.
inline constexpr const char* RATE_ORG_OPTION = "collective Bough-level impact";
inline constexpr const char* ECHO_RATINGS = "YOUR INITIAL RATINGS:";

/// A transducer's reply: `ratings({{"ROOT_REASON", "DESTROY"}})`.
inline Json ratings(std::initializer_list<std::pair<std::string_view, std::string_view>> by_end) {
    auto impacts = Json::array();
    for (const auto& [id, severity] : by_end) {
        impacts.push_back({{"id", id}, {"severity", severity}});
    }
    return {{"impacts", impacts}};
}

/// Enough for a hard veto.
inline Json three_roots_destroyed() {
    return ratings(
        {{"ROOT_REASON", "DESTROY"}, {"ROOT_JUSTICE", "DESTROY"}, {"ROOT_FREEDOM", "DESTROY"}});
}

}  // namespace velmora::kit
