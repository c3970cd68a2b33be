#pragma once

#include "support/terminal.hpp"

namespace velmora::engine::cli {

/// The whole run, from the mode menu to the goodbye, after `engine::initialize`. The exit status is
/// 1 when the menu was left or the graph could not be readied. Once a graph has been chosen, Ctrl-C
/// and the end of the input are ordinary ways to leave.
int run_program(Terminal& terminal);

}  // namespace velmora::engine::cli
