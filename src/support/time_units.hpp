#pragma once

#include <cstdint>

/// Stored times count milliseconds.
namespace velmora::clock {

inline constexpr std::int64_t HOUR_MS = 60 * 60 * 1000;
inline constexpr std::int64_t DAY_MS = 24 * HOUR_MS;

}  // namespace velmora::clock
