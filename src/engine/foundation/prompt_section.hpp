#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace velmora::engine {

/// An optional part of a prompt: the heading and the body between two line breaks, or nothing at
/// all for an empty body.
inline std::string prompt_section(std::string_view heading, std::string_view body) {
    return body.empty() ? "" : fmt::format("\n{}{}\n", heading, body);
}

}  // namespace velmora::engine
