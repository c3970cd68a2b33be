#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/track.hpp"
#include "engine/foundation/verdict.hpp"
#include "engine/phases/org_slots.hpp"
#include "graph_store/health.hpp"
#include "graph_store/leaf_conflicts.hpp"
#include "physics/fiedler.hpp"
#include "physics/rights.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

/// Plain-language reports on a graph. Its measures reach the model as fixed sentences, not scores.
namespace velmora::engine::counsel {

enum class ReportMode { Snapshot, Verdict };
VELMORA_WORDS(ReportMode, {ReportMode::Snapshot, "snapshot"}, {ReportMode::Verdict, "verdict"})

/// Whether the verdict is the conversation's own, or the newest that the graph has on record.
enum class VerdictSource { Session, History };
VELMORA_WORDS(VerdictSource, {VerdictSource::Session, "session"},
              {VerdictSource::History, "history"})

struct PillarLoad {
    std::string id;
    double load = 0.0;
};
VELMORA_RECORD(PillarLoad, id, load)

using graph_store::HindersPair;

struct HistoryEntry {
    std::int64_t timestamp_ms = 0;
    double ie_score = 0.0;
    /// As stored; empty when the pulse has none.
    std::string verdict;
};
VELMORA_RECORD(HistoryEntry, timestamp_ms, ie_score, verdict)

struct ProjectEntry {
    std::string id;
    std::string name;
    std::string desc;
};
VELMORA_RECORD(ProjectEntry, id, name, desc)

/// How well the Leaves hold together, and the contributors on either side of their weakest cut.
using FiedlerSplit = physics::FiedlerResult;

struct ReportedVerdict {
    Verdict verdict = Verdict::Unknown;
    std::string formal_maxim;
    std::string latent_end;
    std::string ci_finding;
    std::string contributor;
    std::optional<std::int64_t> timestamp_ms;

    // Of the organisational track.
    physics::RightsResult rights_result;
    phases::OrgSlots org_slots;
    /// Empty when no audit was completed.
    std::string argument_audit;
};
VELMORA_RECORD(ReportedVerdict, verdict, formal_maxim, latent_end, ci_finding, contributor,
               timestamp_ms, rights_result, org_slots, argument_audit)

/// What the reports read.
struct ReportData {
    ReportMode mode = ReportMode::Snapshot;
    Track velmora_mode = Track::Organization;
    std::string contributor;
    std::string group;
    std::string date;
    std::string concern;
    double ie_score = 0.0;
    /// Heaviest first.
    std::vector<PillarLoad> pillar_loading;
    std::int64_t hinders_total = 0;
    /// Most edges first.
    std::vector<HindersPair> hinders_pairs;
    /// Nothing when the graph is too sparse to tell.
    std::optional<FiedlerSplit> fiedler;
    /// Newest first.
    std::vector<HistoryEntry> history;
    std::optional<ReportedVerdict> last_verdict;
    VerdictSource verdict_source = VerdictSource::Session;
    std::vector<std::string> contested_claims;

    // Of the individual track.
    std::vector<ProjectEntry> projects;
    std::vector<std::string> zero_pillars;
    /// The names of the Leaves on either side of the weakest cut.
    std::vector<std::string> fiedler_proj_a;
    std::vector<std::string> fiedler_proj_b;
    graph_store::GraphHealth health_score;

    // Of the organisational track.
    std::vector<std::string> participants;
    /// The labels of the domains that each participant covers.
    OrderedMap<std::string, std::vector<std::string>> coverage_summary;

    /// Null unless a report on the last verdict is asked for and there is one.
    const ReportedVerdict* verdict_to_report() const {
        return mode == ReportMode::Verdict && last_verdict ? &*last_verdict : nullptr;
    }
};

/// A person's commitment review, the impact assessment of an organisation's last verdict, or else
/// a governance report. It fails when the model gives no text.
Result<std::string> generate_report_narrative(const ReportData& data);

}  // namespace velmora::engine::counsel
