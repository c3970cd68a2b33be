#pragma once

#include <string>

#include "engine/cli/turn.hpp"
#include "engine/manifold/pulse.hpp"
#include "engine/orchestrator/maxim_test.hpp"

namespace velmora::engine::cli {

/// What the dialogue knows of a verdict beyond its test.
struct VerdictNotes {
    int depth = 0;
    std::string counsel;
    manifold::Pulse pulse;
};

/// Writes what a rated test leaves behind at once: its trace and verdict, the pulse, and all that
/// is needed to justify it later; then says how that went. The transcript must end with the turn's
/// determination. False when nothing was written; a pulse that could not be written throws
/// `database::Error`, with nothing written.
bool write_verdict_record(const Session& session, const Turn& turn,
                          const orchestrator::MaximTest& test, const VerdictNotes& notes);

}  // namespace velmora::engine::cli
