/*
 * Prints the rows of a table: our figure, the floor, how they compare, the goal, and a mark when
 * it is missed. The report functions choose the unit and whether a ratio, a difference or our
 * figure alone is judged, and they all end in print_row. A figure equal to its goal passes, but
 * one equal to its limit is missed.
 */
#include "bench/report.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace velmora::bench {
namespace {

void print_row(std::string_view what, std::string_view ours, std::string_view floor,
               std::string_view result, std::string_view goal, bool missed) {
    fmt::print("{:<50}{:>13}{:>13}{:>13}{:>10}{}\n", what, ours, floor, result, goal,
               missed ? "  MISSED" : "");
    // Shows the row at once even when the output goes to a file or a pipe, where it would
    // otherwise wait in the buffer.
    std::fflush(stdout);
}

}  // namespace

void report_heading() {
    print_row("", "ours", "floor", "result", "goal", false);
}

void report_time(std::string_view what, Figure figure, double goal) {
    const double ratio = figure.ours / figure.floor;
    print_row(what, fmt::format("{:.2f} ms", figure.ours), fmt::format("{:.2f} ms", figure.floor),
              fmt::format("{:.2f} x", ratio), fmt::format("{} x", goal), ratio > goal);
}

void report_limit(std::string_view what, Figure figure, double limit) {
    print_row(what, fmt::format("{:.2f} ms", figure.ours), fmt::format("{:.2f} ms", figure.floor),
              fmt::format("{:.2f} x", figure.ours / figure.floor), fmt::format("< {} ms", limit),
              figure.ours >= limit);
}

void report_growth(std::string_view what, std::string_view unit, Sized smaller, Sized larger) {
    // The smaller size's time serves as the floor, and the two measured floors are left out. From
    // 100 to 1000 the goal is 10 x. The cast keeps the fraction: 250 against 100 is 2.5, not 2.
    report_time(fmt::format("{}, {} {} against {}", what, larger.size, unit, smaller.size),
                {larger.figure.ours, smaller.figure.ours},
                static_cast<double>(larger.size) / smaller.size);
}

void report_memory(std::string_view what, Figure figure, double goal) {
    // 130 MB over a floor of 95 is +35.00 MB, within a goal of 40; below the floor the excess is
    // negative.
    const double excess = figure.ours - figure.floor;
    print_row(what, fmt::format("{:.2f} MB", figure.ours), fmt::format("{:.2f} MB", figure.floor),
              fmt::format("{:+.2f} MB", excess), fmt::format("{:+} MB", goal), excess > goal);
}

void report_memory_limit(std::string_view what, Figure figure, double limit) {
    print_row(what, fmt::format("{:.2f} MB", figure.ours), fmt::format("{:.2f} MB", figure.floor),
              fmt::format("{:+.2f} MB", figure.ours - figure.floor), fmt::format("< {} MB", limit),
              figure.ours >= limit);
}

void report_memory(std::string_view what, Figure figure) {
    print_row(what, fmt::format("{:.2f} MB", figure.ours), fmt::format("{:.2f} MB", figure.floor),
              fmt::format("{:+.2f} MB", figure.ours - figure.floor), "", false);
}

void report_share(std::string_view what, Figure figure, double goal) {
    const double ratio = figure.ours / figure.floor;
    print_row(what, fmt::format("{:.2f} MB", figure.ours), fmt::format("{:.2f} MB", figure.floor),
              fmt::format("{:.2f} x", ratio), fmt::format("{} x", goal), ratio > goal);
}

}  // namespace velmora::bench
