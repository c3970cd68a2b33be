/*
 * Runs the measures named on the command line, or the whole table, and prints their rows under one
 * heading. Names are looked up before anything runs, so a wrong one ends the program before the
 * first measure. A failure in choosing or in running is printed to standard error and gives a
 * failing exit code.
 */
#include <cstdlib>
#include <iostream>

#include "bench/measures.hpp"
#include "bench/report.hpp"
#include "kit/isolation.hpp"
#include "kit/sandbox.hpp"
#include "support/lists.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::bench {
namespace {

struct Measure {
    std::string_view name;
    void (*run)();
};

constexpr auto MEASURES = std::to_array<Measure>({
    {"queries", measure_queries},
    {"starts", measure_starts},
    {"requests", measure_requests},
    {"organisation", measure_organisation},
    {"collective", measure_collective},
    {"archives", measure_archives},
    {"crowd", measure_crowd},
    {"memory", measure_memory},
    {"groups", measure_groups},
    {"open-graphs", measure_open_graphs},
    {"listing", measure_listing},
    {"letting-go", measure_letting_go},
    {"heap", measure_heap},
    {"laplacian", measure_laplacian},
});

/// All of them when none is named.
std::vector<Measure> chosen(std::span<char*> names) {
    if (names.empty()) return {MEASURES.begin(), MEASURES.end()};
    // The measures run in the order in which they are named, and a name given twice runs twice.
    return lists::map(names, [](std::string_view name) {
        if (const auto* measure = lists::find(MEASURES, name, &Measure::name)) return *measure;
        throw std::invalid_argument("Choose among: " + text::join(MEASURES, ", ", &Measure::name));
    });
}

void run(const std::vector<Measure>& measures) {
    kit::forget_developers_environment();
    const kit::TemporaryFolder home;
    // Declared after the folder, so the variable is let go before the folder that it names.
    const kit::ScopedVariable home_variable("HOME", home.path());
    // Drops what the program would write to its console, which would otherwise mix with the table.
    console::exchange_sink([](std::string_view) {});

    report_heading();
    for (const auto& measure : measures) measure.run();
    // The call returns how many averages it obtained, so the line is left out when there is none.
    if (double load = 0; ::getloadavg(&load, 1) == 1) {
        fmt::print("\nLoad average over the last minute: {:.1f}\n", load);
    }
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
    using namespace velmora;

    const auto done = attempt([&] { bench::run(bench::chosen({argv + 1, argv + argc})); });
    if (!done) std::cerr << done.error().message << '\n';
    return done ? EXIT_SUCCESS : EXIT_FAILURE;
}
