#pragma once

#include <string_view>

/// The sequences that style a terminal's text, until `RESET`.
namespace velmora::ansi {

inline constexpr std::string_view RESET = "\x1b[0m";
inline constexpr std::string_view BOLD = "\x1b[1m";
inline constexpr std::string_view DIM = "\x1b[2m";
inline constexpr std::string_view RED = "\x1b[91m";
inline constexpr std::string_view GREEN = "\x1b[92m";
inline constexpr std::string_view YELLOW = "\x1b[93m";
inline constexpr std::string_view CYAN = "\x1b[96m";

}  // namespace velmora::ansi
