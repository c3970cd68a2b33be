#include <optional>
#include <thread>

#include "bench/measures.hpp"
#include "bench/memory.hpp"
#include "bench/report.hpp"
#include "bench/workload.hpp"
#include "kit/web/service.hpp"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;

constexpr int GROUPS = 100;
constexpr double GROUPS_LIMIT_MB = 1000;
/// How long the service keeps a graph open that nobody uses, and the most it may take.
constexpr double IDLE_MS = 30'000;
constexpr double LET_GO_LIMIT_MS = 60'000;
/// Listing the groups should cost little more with many than with one, and never a second.
constexpr double LISTING_GOAL = 5;
constexpr double LISTING_LIMIT_MS = 1'000;

/// Milliseconds until the service holds no graph open, or the limit has passed.
double wait_until_let_go(const kit::Service& service) {
    return milliseconds_of([&] {
        const auto deadline = std::chrono::steady_clock::now() + 2 * LET_GO_LIMIT_MS * 1ms;
        while (!kit::open_graphs(service.process).empty() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(250ms);
        }
    });
}

/// A service on the home's groups, of two contributors each, that has listed them once and started
/// again, so that what it keeps of each graph is in place.
std::unique_ptr<kit::Service> listing_service(int groups) {
    for (int group = 0; group < groups; ++group) {
        place_graph({.leaves = SMALL, .contributors = 2},
                    settings::data_directory() / fmt::format("group_{}.db", group));
    }
    kit::Service first;
    first.get("/session/groups").ok();
    first.stop();
    return std::make_unique<kit::Service>();
}

double listing_ms(const kit::Service& service, int groups) {
    std::size_t listed = 0;
    const double taken =
        milliseconds_of([&] { listed = service.get("/session/groups").ok().at("groups").size(); });
    if (listed != static_cast<std::size_t>(groups))
        throw std::runtime_error(fmt::format("{} groups were listed of {}", listed, groups));
    return taken;
}

}  // namespace

void measure_listing() {
    const kit::TemporaryFolder one_home;
    std::unique_ptr<kit::Service> one;
    {
        const kit::ScopedVariable home("HOME", one_home.path());
        one = listing_service(1);
    }
    const kit::TemporaryFolder many_home;
    const kit::ScopedVariable home("HOME", many_home.path());
    const auto many = listing_service(GROUPS);
    const auto figure = median_of(21, [&] {
        return Figure{listing_ms(*many, GROUPS), listing_ms(*one, 1)};
    });
    report_time(fmt::format("listing {} groups, against one", GROUPS), figure, LISTING_GOAL);
    report_limit(fmt::format("listing {} groups", GROUPS), figure, LISTING_LIMIT_MS);
}

void measure_open_graphs() {
    const Home home(SMALL);
    kit::Service service;
    const double idle = resident_megabytes(service.process);
    kit::create_groups(service, GROUPS);
    report_memory_limit(fmt::format("service's peak over {} groups made and listed", GROUPS),
                        {peak_megabytes(service.process), idle}, GROUPS_LIMIT_MB);
    const double waited = wait_until_let_go(service);
    report_memory(fmt::format("service once its {} idle graphs are let go", GROUPS),
                  {resident_megabytes(service.process), idle});
    report_limit("time until an idle graph is let go", {waited, IDLE_MS}, LET_GO_LIMIT_MS);
}

}  // namespace velmora::bench
