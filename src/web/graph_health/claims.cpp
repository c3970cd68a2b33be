/*
 * Serves the history of verdicts as points for a chart, and lets a person claim a maxim as their
 * own. Both work on the graph of the session. The history forgives what it cannot read and shows
 * less, while a claim answers with an error when the track is wrong or there is no text to claim.
 */
#include <array>
#include <ranges>

#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/graph_health/measures.hpp"
#include "web/graph_health/routes.hpp"

namespace velmora::web::graph_health {
namespace {

// Cuts only the label `maxim`; `maxim_text` carries the same words uncut.
constexpr std::size_t SHOWN_MAXIM = 120;

struct HistoryQuery {
    std::string session_id;
    std::int64_t limit = 100;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(HistoryQuery, session_id, limit)

struct ChartPoint {
    std::int64_t ts = 0;
    double ie = 0.0;
    std::string verdict;
    /// Its first characters, as a short label.
    std::string maxim;
    bool owned = false;
    /// The maxim whole, for a page that shows the person's words.
    std::string maxim_text;
};
VELMORA_RECORD(ChartPoint, ts, ie, verdict, maxim, owned, maxim_text)

struct Chart {
    std::vector<ChartPoint> points;
};
VELMORA_RECORD(Chart, points)

/// The newest `limit` verdicts, oldest first, so that the chart always ends with the latest.
Chart graph_ie_history(const SessionGraph& graph, const http::Query<HistoryQuery>& query) {
    const auto rows = recent_pulses(graph.driver, graph_store::PulseFilter::Verdicts, query.limit,
                                    "[IE HISTORY ERROR]: ");
    Chart chart;
    // A failed read gives a chart without points, not an error. The rows come newest first, hence
    // the reversal.
    for (const auto& row : rows.value_or(std::vector<PulseRow>{}) | std::views::reverse) {
        // A point needs both a time and a score. The limit was applied to the rows before this, so
        // 100 rows of which 3 lack a score give 97 points. A score of 0 is present and is kept.
        if (!row.timestamp_ms || !row.ie_score) continue;
        const auto maxim = row.maxim_text.value_or("");
        chart.points.push_back({.ts = *row.timestamp_ms,
                                .ie = numbers::round_to(*row.ie_score, 4),
                                .verdict = row.verdict.value_or(""),
                                .maxim = text::head(maxim, SHOWN_MAXIM),
                                .owned = row.owned.value_or(false),
                                .maxim_text = maxim});
    }
    return chart;
}

// The text is not among the required fields, as `claimed_text` can fall back on the last verdict.
struct ClaimMaximRequest {
    std::string session_id;
    std::string maxim_text;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(ClaimMaximRequest, session_id, maxim_text)

struct Claim {
    bool claimed = false;
    std::string maxim_text;
};
VELMORA_RECORD(Claim, claimed, maxim_text)

/// The text asked for or, without one, the last verdict's maxim as it was tested.
std::string claimed_text(const sessions::SessionIdentity& session, std::string_view asked) {
    // Trimmed first, so that a text of nothing but spaces counts as none and the last verdict is
    // used.
    auto text = text::trim(asked);
    if (text.empty()) {
        if (const auto& last = settled_verdict_of(session).last_verdict) text = last->formal_maxim;
    }
    // Catches both a session without a verdict and a verdict whose maxim is empty.
    if (text.empty()) throw HttpError(400, "No maxim text provided and no last verdict on record.");
    return text;
}

/// Refuses another track before it opens the graph.
Claim graph_claim_maxim(const Session& session, const ClaimMaximRequest& req) {
    if (session->velmora_mode() != engine::Track::Individual) {
        throw HttpError(400, "Ownership claims are individual track only.");
    }
    const auto driver = get_driver(session->active_db);
    auto text = claimed_text(*session, req.maxim_text);
    // Values in braces are evaluated from left to right, so the claim reads the text before it is
    // moved into the answer. When the claim returns false, the answer still carries the text that
    // was tried.
    return {graph_store::claim_pulse_ownership(driver, text), std::move(text)};
}

}  // namespace

void add_claim_routes(http::Router& router) {
    router.get("/graph/ie-history", graph_ie_history);
    router.post("/graph/claim-maxim", graph_claim_maxim);
}

}  // namespace velmora::web::graph_health
