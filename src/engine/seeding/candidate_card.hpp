#pragma once

#include <cstddef>

#include "engine/seeding/records.hpp"
#include "support/terminal.hpp"

namespace velmora::engine::seeding {

struct CardOptions {
    /// From 0.
    std::size_t idx = 0;
    std::size_t total = 1;
    /// It has been refined and is put forward again.
    bool proposed = false;
};

/// Shows a candidate and the ways to answer it. It reads nothing.
void e2_present_candidate(Terminal& terminal, const Candidate& candidate,
                          const CardOptions& options);

}  // namespace velmora::engine::seeding
