#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/counsel/report.hpp"
#include "physics/fiedler.hpp"
#include "support/json.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"
#include "web/graph_health/measures.hpp"

namespace velmora::web::graph_health {

struct ReportedPulse {
    /// Nothing when the record has no time.
    std::optional<std::int64_t> timestamp_ms;
    double ie_score = 0.0;
    std::string verdict;
};
VELMORA_RECORD(ReportedPulse, timestamp_ms, ie_score, verdict)

/// What a report is written from, as the client sees it next to the report. The additions of a
/// track are absent on the others.
struct ReportRecord {
    std::string mode;
    engine::ModeWord velmora_mode;
    std::string contributor;
    std::string group;
    std::string date;
    std::string concern;
    double ie_score = 0.0;
    Json pillar_strain = Json::object();
    std::vector<PillarLoad> pillar_loading;
    std::int64_t hinders_total = 0;
    std::vector<HindersPair> hinders_pairs;
    std::optional<physics::FiedlerResult> fiedler;
    Json bandwidth = Json::object();
    /// Newest first.
    std::vector<ReportedPulse> history;
    /// The session's last verdict, or one rebuilt from the graph's history, which has another
    /// shape; empty in a snapshot.
    Json last_verdict = Json::object();
    std::string verdict_source;
    std::vector<std::string> contested_claims;

    // Of the individual track.
    Omittable<std::vector<engine::counsel::ProjectEntry>> projects;
    Omittable<std::vector<std::string>> zero_pillars;
    Omittable<std::vector<std::string>> fiedler_proj_a;
    Omittable<std::vector<std::string>> fiedler_proj_b;
    /// Empty when it could not be computed.
    Omittable<Json> health_score;

    // Of the organisational track.
    Omittable<OrderedMap<std::string, std::vector<std::string>>> coverage_summary;
    Omittable<std::vector<std::string>> participants;
};
VELMORA_RECORD(ReportRecord, mode, velmora_mode, contributor, group, date, concern, ie_score,
               pillar_strain, pillar_loading, hinders_total, hinders_pairs, fiedler, bandwidth,
               history, last_verdict, verdict_source, contested_claims, projects, zero_pillars,
               fiedler_proj_a, fiedler_proj_b, health_score, coverage_summary, participants)

/// What the narrative reads of it. Fails when the verdict or the score it carries has no form
/// that the narrative knows.
Result<engine::counsel::ReportData> report_data_of(const ReportRecord& record);

}  // namespace velmora::web::graph_health
