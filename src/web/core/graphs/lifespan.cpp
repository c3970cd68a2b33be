#include "web/core/graphs/lifespan.hpp"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "sessions/manager.hpp"
#include "settings/settings.hpp"
#include "support/console.hpp"
#include "web/core/files/side_file.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web {
namespace {

constexpr std::chrono::seconds CLEANUP_INTERVAL{1800};
constexpr std::chrono::seconds CHECKPOINT_INTERVAL{300};
/// Well within a minute of a graph falling idle.
constexpr std::chrono::seconds IDLE_GRAPHS_INTERVAL{10};

/// One that cannot be deleted now is left for the next start.
void delete_if_demo(const std::filesystem::path& file, std::string_view tag) {
    const auto name = file.filename().string();
    if (!name.starts_with(DEMO_SESSION_PREFIX) || !name.ends_with(".db")) return;
    if (attempt([&] { remove_graph(file); }))
        console::line("{}Deleted orphaned demo DB {}", tag, name);
}

/// Waits first. A round that fails does not end the rounds.
std::jthread every(std::chrono::seconds interval, void (*round)()) {
    return std::jthread([=](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        while (!woken.wait_for(lock, stop, interval, [&] { return stop.stop_requested(); })) {
            if (const auto done = attempt(round); !done) console::log_error(done.error().message);
        }
    });
}

}  // namespace

void cleanup_stale_sessions() {
    const auto removed = sessions::session_manager().cleanup_stale();
    if (removed.empty()) return;
    console::line("[SESSION CLEANUP]: Removed {} stale session(s).", removed.size());
    for (const auto& session : removed) delete_if_demo(session->active_db, "[SESSION CLEANUP]: ");
}

Lifespan::Lifespan() {
    for (const auto& entry : entries_of(settings::data_directory()))
        delete_if_demo(entry, "[STARTUP CLEANUP]: ");
    cleanup_ = every(CLEANUP_INTERVAL, cleanup_stale_sessions);
    checkpoints_ = every(CHECKPOINT_INTERVAL, checkpoint_graphs);
    idle_graphs_ = every(IDLE_GRAPHS_INTERVAL, let_go_of_idle_graphs);
}

Lifespan::~Lifespan() {
    // Assigning stops a thread and waits for it.
    cleanup_ = {};
    checkpoints_ = {};
    idle_graphs_ = {};
    close_graphs();
    console::line("[API SHUTDOWN]: Checkpointed and closed all drivers.");
}

}  // namespace velmora::web
