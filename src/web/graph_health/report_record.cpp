/*
 * Turns the record that the client sees into the typed data that the narrative is written from.
 * Plain fields are copied, words become enumerators and fields absent on a track become empty
 * lists, while the verdict and the health score are decoded from JSON. A failed decoding is
 * returned as an error, and the record itself is left unchanged.
 */
#include "web/graph_health/report_record.hpp"

#include "support/lists.hpp"
#include "support/words.hpp"

namespace velmora::web::graph_health {
namespace {

namespace counsel = engine::counsel;

template <class T>
Result<T> decoded(const Json& value) {
    auto result = json::decode<T>(value);
    // Only the message is carried over, so both decodings fail in the one form that
    // `report_data_of` returns.
    if (!result) return Failure{result.error().message};
    return std::move(*result);
}

}  // namespace

Result<counsel::ReportData> report_data_of(const ReportRecord& record) {
    counsel::ReportData data{
        .mode =
            record.mode == "verdict" ? counsel::ReportMode::Verdict : counsel::ReportMode::Snapshot,
        .velmora_mode = engine::track_of_mode(record.velmora_mode),
        .contributor = record.contributor,
        .group = record.group,
        .date = record.date,
        .concern = record.concern,
        .ie_score = record.ie_score,
        .pillar_loading = record.pillar_loading,
        .hinders_total = record.hinders_total,
        .hinders_pairs = record.hinders_pairs,
        .fiedler = record.fiedler,
        .history = lists::map(record.history,
                              [](const ReportedPulse& pulse) {
                                  // A pulse without a time gets 0 here, though the client's record
                                  // still shows the time as absent.
                                  return counsel::HistoryEntry{pulse.timestamp_ms.value_or(0),
                                                               pulse.ie_score, pulse.verdict};
                              }),
        .verdict_source = record.verdict_source == "history" ? counsel::VerdictSource::History
                                                             : counsel::VerdictSource::Session,
        .contested_claims = record.contested_claims,
        .projects = record.projects.value_or(std::vector<counsel::ProjectEntry>{}),
        .zero_pillars = record.zero_pillars.value_or(std::vector<std::string>{}),
        .fiedler_proj_a = record.fiedler_proj_a.value_or(std::vector<std::string>{}),
        .fiedler_proj_b = record.fiedler_proj_b.value_or(std::vector<std::string>{}),
        .participants = record.participants.value_or(std::vector<std::string>{}),
        .coverage_summary =
            record.coverage_summary.value_or(OrderedMap<std::string, std::vector<std::string>>{}),
    };
    // An empty object means that there is no verdict to tell of, as in a snapshot, and is not
    // decoded. Otherwise both shapes must fit ReportedVerdict: the session's own and the one
    // rebuilt from history.
    if (!record.last_verdict.empty()) {
        auto last = decoded<counsel::ReportedVerdict>(record.last_verdict);
        if (!last) return last.error();
        data.last_verdict = std::move(*last);
    }
    // The score can be missing in two ways, left out on other tracks or empty when it could not be
    // computed, and neither is an error.
    if (record.health_score && !record.health_score->empty()) {
        auto score = decoded<graph_store::GraphHealth>(*record.health_score);
        if (!score) return score.error();
        data.health_score = std::move(*score);
    }
    return data;
}

}  // namespace velmora::web::graph_health
