#pragma once

#include <string_view>

#include "bench/timing.hpp"

/// The table on standard output. A goal that is missed is marked, and fails nothing.
namespace velmora::bench {

void report_heading();
/// Milliseconds, which should be at most `goal` times the floor.
void report_time(std::string_view what, Figure figure, double goal);
/// Milliseconds, which should be under `limit`; the floor is shown beside them.
void report_limit(std::string_view what, Figure figure, double limit);

/// A figure at some size of what it works on.
struct Sized {
    int size;
    Figure figure;
};
/// How many times longer ours took at the larger size, which should be no more than in proportion.
void report_growth(std::string_view what, std::string_view unit, Sized smaller, Sized larger);

/// Megabytes, which should be at most `goal` above the floor.
void report_memory(std::string_view what, Figure figure, double goal);
/// Megabytes, which should be under `limit`; the floor is shown beside them.
void report_memory_limit(std::string_view what, Figure figure, double limit);
/// Megabytes, for what has no goal.
void report_memory(std::string_view what, Figure figure);
/// Megabytes, which should be at most `goal` times the floor.
void report_share(std::string_view what, Figure figure, double goal);

}  // namespace velmora::bench
