/*
 * Answers GET /graph/health with one panel for the session's graph. The handler takes the current
 * measures, adds the recorded pulses as history, and last copies in what the session has settled.
 * On the organisational track the pulses also serve as a source for the present figures: the
 * incoherence falls back on them, and the strain comes from them alone.
 */
#include <array>

#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "web/core/access/sessions.hpp"
#include "web/graph_health/measures.hpp"
#include "web/graph_health/routes.hpp"

namespace velmora::web::graph_health {
namespace {

using graph_store::PulseFilter;

struct HealthQuery {
    std::string session_id;
    std::int64_t limit = 20;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(HealthQuery, session_id, limit)

struct PulseEntry {
    // Stays absent for a pulse without a time, while a missing score, verdict or maxim becomes 0.0
    // or empty text.
    std::optional<std::int64_t> timestamp_ms;
    double ie_score = 0.0;
    std::string verdict;
    std::string maxim_text;
    Json pillar_strain;
};
VELMORA_RECORD(PulseEntry, timestamp_ms, ie_score, verdict, maxim_text, pillar_strain)

struct HealthPanel {
    double current_ie = 0.0;
    Json pillar_strain = Json::object();
    std::vector<std::string> all_contributors;
    std::vector<PulseEntry> history;
    Json bandwidth = Json::object();
    std::vector<PillarLoad> pillar_loading;
    HindersSummary hinders;
    std::optional<physics::FiedlerResult> fiedler;
    // These three keep their default value until the session has settled something to put in them,
    // unlike the maps above, which start as empty objects.
    Json last_verdict;
    Json last_ks_delta;
    Json last_transduction;
    Json graph_health_score = Json::object();
};
VELMORA_RECORD(HealthPanel, current_ie, pillar_strain, all_contributors, history, bandwidth,
               pillar_loading, hinders, fiedler, last_verdict, last_ks_delta, last_transduction,
               graph_health_score)

/// The newest record that passes, when it can be read.
std::optional<PulseRow> newest_pulse(const KuzuDriver& driver, PulseFilter filter) {
    // Without a heading a failed read prints nothing, and the caller sees it as if no pulse had
    // passed the filter.
    const auto rows = recent_pulses(driver, filter, 1);
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front();
}

/// An organisation's graph that shows no opposition now still has its latest verdict's.
double current_incoherence(const KuzuDriver& driver, engine::Track track) {
    const auto standing = standing_incoherence(driver, track);
    // The exact comparison works because the score is already rounded. A standing score of 0.00003
    // arrives as 0.0, so on the organisational track the newest scored pulse is used instead, and
    // its 0.41237 is shown as 0.4124. A score that could not be told takes the same path.
    if (track != engine::Track::Organization || standing != 0.0) return standing;
    const auto scored = newest_pulse(driver, PulseFilter::Scored);
    return scored && scored->ie_score ? numbers::round_to(*scored->ie_score, 4) : 0.0;
}

/// An organisation's strain is that of the rule it tested last.
Json current_strain(const KuzuDriver& driver, engine::Track track) {
    if (track != engine::Track::Organization) return computed_strain(driver, track);
    // The newest pulse that passes the filter need not be the newest of all, so this strain can be
    // older than the first entry of the history.
    const auto strained = newest_pulse(driver, PulseFilter::Strained);
    return strained ? stored_strain(strained->pillar_strain) : Json::object();
}

std::vector<PulseEntry> pulse_history(const KuzuDriver& driver, std::int64_t limit) {
    // The heading makes a failed read show on the console; the panel then has an empty history and
    // its other parts are still filled.
    const auto rows = recent_pulses(driver, PulseFilter::Any, limit, "[HEALTH HISTORY ERROR]: ");
    return lists::map(rows.value_or(std::vector<PulseRow>{}), [](const PulseRow& row) {
        return PulseEntry{.timestamp_ms = row.timestamp_ms,
                          .ie_score = numbers::round_to(row.ie_score.value_or(0.0), 4),
                          .verdict = row.verdict.value_or(""),
                          .maxim_text = row.maxim_text.value_or(""),
                          .pillar_strain = stored_json(row.pillar_strain)};
    });
}

std::vector<std::string> organisation_contributors(const KuzuDriver& driver,
                                                   engine::Track track) try {
    // Other tracks get an empty list without a read of the graph.
    if (track != engine::Track::Organization) return {};
    return graph_store::leaf_contributors(driver);
} catch (const database::Error&) {
    return {};
}

void add_last_verdict(HealthPanel& panel, const sessions::SettledVerdict& settled) {
    // The parts are filled independently: the delta needs a verdict that carries a rights result,
    // while the transduction below can be there without any verdict.
    if (const auto& last = settled.last_verdict) {
        panel.last_verdict = json::encode(last->verdict);
        if (last->rights_result) panel.last_ks_delta = last->rights_result->ks_delta;
    }
    if (settled.last_transduction)
        panel.last_transduction = json::encode(*settled.last_transduction);
}

/// Reads only what a turn under way has already settled.
HealthPanel graph_health(const SessionGraph& graph, const http::Query<HealthQuery>& query) {
    const auto& [session, driver] = graph;
    const auto track = session->track();
    // Members not named here keep their defaults, so the health score remains an empty object
    // unless the step below obtains one.
    HealthPanel panel{
        .current_ie = current_incoherence(driver, track),
        .pillar_strain = current_strain(driver, track),
        .all_contributors = organisation_contributors(driver, track),
        .history = pulse_history(driver, query.limit),
        .pillar_loading = loaded_pillars(driver),
        .hinders = contributor_hinders(driver),
        .fiedler = calculate_fiedler(driver),
    };
    if (const auto score = health_score(driver, "[HEALTH SCORE ERROR]: ")) {
        panel.graph_health_score = json::encode(*score);
    }
    // `settled_verdict_of` returns a value, which lives until this call ends; what the panel needs
    // of it must be copied or encoded, not referred to.
    add_last_verdict(panel, settled_verdict_of(*session));
    return panel;
}

}  // namespace

void add_panel_routes(http::Router& router) {
    router.get("/graph/health", graph_health);
}

}  // namespace velmora::web::graph_health
