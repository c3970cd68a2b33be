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

}  // namespace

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
