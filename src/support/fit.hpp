#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "support/layout.hpp"
#include "support/text.hpp"

/// Text that must not outgrow its room.
namespace velmora::text {

/// Cut or padded to exactly `columns`.
inline std::string fit(std::string_view text, std::size_t columns) {
    return pad_right(head(text, columns), static_cast<Width>(columns));
}

/// As `ellipsize`, but the three dots count towards `limit`.
inline std::string abridge(std::string_view text, std::size_t limit) {
    if (length(text) <= limit) return std::string(text);
    return ellipsize(text, limit - std::min<std::size_t>(limit, 3));
}

}  // namespace velmora::text
