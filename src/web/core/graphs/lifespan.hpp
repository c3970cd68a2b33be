#pragma once

#include <string_view>
#include <thread>

namespace velmora::web {

/// Begins the file name of a demonstration graph that belongs to one session and goes with it.
inline constexpr std::string_view DEMO_SESSION_PREFIX = "demo_session_";

/// Removes the sessions that have been idle too long, and their demonstration graphs.
void cleanup_stale_sessions();

/// The service's housekeeping. It starts by deleting the demonstration graphs of an earlier run,
/// sweeps sessions, checkpoints graphs and closes idle ones while it lives, and closes the graphs
/// as it goes. It must outlive the server.
class Lifespan {
public:
    Lifespan();
    ~Lifespan();

private:
    std::jthread cleanup_;
    std::jthread checkpoints_;
    std::jthread idle_graphs_;
};

}  // namespace velmora::web
