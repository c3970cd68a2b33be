#pragma once

#include "engine/cli/turn.hpp"

namespace velmora::engine::cli {

/// "/project": where a collective project stands. It writes only the rights verdicts that
/// contestations still lack.
Handler show_project;

}  // namespace velmora::engine::cli
