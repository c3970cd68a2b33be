#pragma once

#include <string>

#include "engine/cli/turn.hpp"
#include "engine/orchestrator/maxim_test.hpp"

namespace velmora::engine::cli {

/// What the dialogue knows of a verdict beyond its test.
struct VerdictNotes {
    int depth = 0;
    std::string counsel;
};

/// Stores all that is needed to justify a rated test later, and says how that went. The transcript
/// must end with the turn's determination. False when nothing was written.
bool write_verdict_record(const Session& session, const Turn& turn,
                          const orchestrator::MaximTest& test, const VerdictNotes& notes);

}  // namespace velmora::engine::cli
