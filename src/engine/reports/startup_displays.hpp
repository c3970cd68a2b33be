#pragma once

#include "graph_store/driver.hpp"
#include "support/terminal.hpp"

/// What the terminal program shows as it starts. A graph that fails is reported in one line, and
/// never stops the start-up.
namespace velmora::engine::reports {

/// A table of the basal ends and the Leaves, the most influential first.
void run_teleological_audit(const graph_store::KuzuDriver& driver, Terminal& terminal);

/// Celebrates each completed Leaf once. Shows nothing when there is no new one.
void display_victories(const graph_store::KuzuDriver& driver, Terminal& terminal);

/// Which provider is configured. It checks no key and makes no call.
void print_startup_sanity_check(Terminal& terminal);

}  // namespace velmora::engine::reports
