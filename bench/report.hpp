#pragma once

#include <string_view>

#include "bench/timing.hpp"

/// The table on standard output. A goal that is missed is marked, and fails nothing.
namespace velmora::bench {

void report_heading();
/// Milliseconds, which should be at most `goal` times the floor.
void report_time(std::string_view what, Figure figure, double goal);
/// Megabytes, which should be at most `goal` above the floor.
void report_memory(std::string_view what, Figure figure, double goal);

}  // namespace velmora::bench
