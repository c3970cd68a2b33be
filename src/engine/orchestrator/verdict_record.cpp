/*
 * Writes what one verdict leaves in the graph and tells the caller which part failed. A step
 * variable, shared by reference with the transaction, is set just before its write, so after an
 * exception it still names the write under way. The trace goes in first, then its verdict, the
 * pulse and the justification, the absent ones being skipped.
 */
#include "engine/orchestrator/verdict_record.hpp"

#include "graph_store/nodes.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/crypto.hpp"
#include "support/time_units.hpp"

namespace velmora::engine::orchestrator {
namespace {

/// Tells roughly whether two verdicts saw the same graph: its size, and the hour. Inside the
/// record's transaction, a count that fails has undone the record already.
std::string graph_fingerprint(const graph_store::KuzuDriver& driver) {
    const auto nodes = graph_store::count_nodes(driver);
    // The divided clock gives a count of whole hours, so with 120 nodes two verdicts at 10:05 and
    // 10:50 UTC share a fingerprint, while 10:59 and 11:01 do not.
    return crypto::sha1_hex(fmt::format("{}:{}", nodes, clock::now_ms() / clock::HOUR_MS))
        .substr(0, 16);
}

// Takes a copy, because the hash is set on it and the caller's record is const.
void write_justification(const graph_store::KuzuDriver& driver, ManifoldPoint justification) {
    justification.properties.set("graph_hash", graph_fingerprint(driver));
    put_manifold_point(driver, justification);
}

void write_all(const graph_store::KuzuDriver& driver, const VerdictRecord& record,
               VerdictWrite& step) {
    if (record.trace) {
        step = VerdictWrite::Trace;
        put_manifold_point(driver, *record.trace);
        step = VerdictWrite::Verdict;
        // Has to follow the write of the trace, which it finds by id.
        finalize_manifold_point_verdict(driver, record.trace->id, record.verdict);
    }
    if (record.pulse) {
        step = VerdictWrite::Pulse;
        manifold::log_metabolic_pulse(driver, *record.pulse);
    }
    if (record.justification) {
        step = VerdictWrite::Justification;
        write_justification(driver, *record.justification);
    }
}

void report(const VerdictRecord& record, const RecordFailure& failure, const RecordTags& tags) {
    switch (failure.write) {
        case VerdictWrite::Trace: return console::line("[GRAPH TRACE ERROR]: {}", failure.message);
        // The trace can be dereferenced: the step becomes `Verdict` only in the branch that has
        // one.
        case VerdictWrite::Verdict:
            return console::line("[TRACE FINALISE ERROR]: {} -> {}: {}", record.trace->id,
                                 record.verdict, failure.message);
        case VerdictWrite::Pulse: return console::line("{}{}", tags.pulse, failure.message);
        case VerdictWrite::Justification: return;
    }
}

}  // namespace

Result<void, RecordFailure> record_verdict(const graph_store::KuzuDriver& driver,
                                           const VerdictRecord& record, const RecordTags& tags) {
    if (!record.trace && !record.pulse && !record.justification) return {};
    auto step = VerdictWrite::Trace;
    // An exception from before the first write is put down to `Trace`, the starting value.
    const auto written =
        attempt([&] { driver.transaction([&] { write_all(driver, record, step); }); });
    if (!written) {
        const RecordFailure failure{step, written.error().message};
        report(record, failure, tags);
        return failure;
    }
    // Printed after the transaction has returned, so a trace that was rolled back is not
    // announced.
    if (record.trace) console::line("[*] OBSERVATION DECK: Trace {} committed.", record.trace->id);
    return {};
}

}  // namespace velmora::engine::orchestrator
