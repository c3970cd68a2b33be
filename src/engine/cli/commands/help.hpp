#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// "/help": a model answers from the user guide. Failing that, the built-in list of commands.
Handler show_help;

/// "/summary": a model restates the argument so far.
Handler summarise_argument;

/// "/premises": lists the settled premises, or with "on" or "off" sets whether they are shown.
Handler manage_premises;

}  // namespace velmora::engine::cli
