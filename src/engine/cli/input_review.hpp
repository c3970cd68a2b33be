#pragma once

#include <optional>
#include <string>

#include "support/terminal.hpp"

namespace velmora::engine::cli {

/// Reads one message, and has a paste or a stray fragment confirmed. Nothing when it is empty or
/// the person holds it back.
std::optional<std::string> read_reviewed_message(Terminal& terminal);

}  // namespace velmora::engine::cli
