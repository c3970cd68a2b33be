#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/manifold/pulse.hpp"
#include "engine/orchestrator/trace.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

/// What a verdict leaves in the graph, which the maxim test writes in one go.
namespace velmora::engine::orchestrator {

struct VerdictRecord {
    /// The PENDING trace of the turn; none when the turn ended before its ratings.
    std::optional<ManifoldPoint> trace;
    /// Replaces the trace's PENDING.
    Verdict verdict = Verdict::Unknown;
    /// The entry in the graph's verdict history, where the program keeps one.
    std::optional<manifold::Pulse> pulse;
    /// What justifies the verdict later, where the program keeps it. Its `graph_hash` is that of
    /// the graph as it stands just before it is written.
    std::optional<ManifoldPoint> justification;
};
VELMORA_RECORD(VerdictRecord, trace, verdict, pulse, justification)

enum class VerdictWrite { Trace, Verdict, Pulse, Justification };

struct RecordFailure {
    /// The write that failed, which undid the others.
    VerdictWrite write = VerdictWrite::Trace;
    std::string message;
};

/// The heading of the console line for a pulse that could not be written; none when empty.
struct RecordTags {
    std::string_view pulse = "[PULSE LOG ERROR]: ";
};

/// Writes the record in one transaction, all of it or nothing, so no model may be called while it
/// is built from the test. Prints that the trace was committed, or the failure under the heading of
/// the write that failed; the justification's failure is for the caller to show.
Result<void, RecordFailure> record_verdict(const graph_store::KuzuDriver& driver,
                                           const VerdictRecord& record,
                                           const RecordTags& tags = {});

}  // namespace velmora::engine::orchestrator
