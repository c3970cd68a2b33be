#pragma once

#include <string>
#include <string_view>

#include "support/text.hpp"

namespace velmora::engine {

/// A contributor's or a party's tag as it is shown: "night_shift" is "night shift".
inline std::string agent_name(std::string_view tag) {
    return text::replace(tag, "_", " ");
}

}  // namespace velmora::engine
