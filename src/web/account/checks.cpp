/*
 * Answers two routes on the model's calibration and two that look at a verdict again. The
 * calibration pair works on the session's graph, under a user name drawn from its file. The verify
 * pair leaves its session parameter unused and works from the request alone: one explains the
 * ratings it is sent, the other rates the maxim afresh in the light of the person's correction.
 */
#include <filesystem>

#include "engine/reports/calibration.hpp"
#include "engine/verdict/correction.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/account/routes.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/wording/verdict_wording.hpp"

namespace velmora::web::account {
namespace {

namespace reports = engine::reports;

// ---- Calibration ----

struct CalibrationCaseIn : reports::CalibrationCase {
    // The fields are the base's own; this type adds only the list of those that a request must
    // carry.
    static constexpr std::array REQUIRED{"category_id", "maxim", "expected"};
};
VELMORA_RECORD(CalibrationCaseIn, category_id, maxim, expected)

struct CalibrationRunRequest {
    std::string session_id;
    std::vector<CalibrationCaseIn> cases;

    static constexpr std::array REQUIRED{"session_id", "cases"};
};
VELMORA_RECORD(CalibrationRunRequest, session_id, cases)

/// Every session on a graph shares its calibration.
std::string calibration_user(const SessionIdentity& session) {
    // A graph at /graphs/oak.db gives "oak". An empty path, or a file called just ".db", leaves
    // nothing, and the session's id stands in.
    const auto file = std::filesystem::path(session.active_db).filename().string();
    return text::or_else(text::remove_suffix(file, ".db"), session.session_id);
}

// Asks under the same name as calibration_run. If the two drew it differently, the status would no
// longer speak of the runs made on this graph.
reports::CalibrationStatus calibration_status(const SessionGraph& graph, const SessionQuery&) {
    return reports::get_calibration_status_web(graph.driver, calibration_user(*graph.session));
}

reports::CalibrationRun calibration_run(const SessionGraph& graph,
                                        const CalibrationRunRequest& req) {
    // The braces build the engine's list from the request's, taking the CalibrationCase part of
    // each case.
    return reports::run_web_calibration_all(graph.driver, calibration_user(*graph.session),
                                            {req.cases.begin(), req.cases.end()});
}

// ---- A second look at a verdict, which records nothing ----

struct ShownRating {
    std::string id;
    physics::Severity severity = physics::Severity::Neutral;

    static constexpr std::array REQUIRED{"id", "severity"};
};
VELMORA_RECORD(ShownRating, id, severity)

struct VerifyReasoningRequest {
    std::string session_id;
    std::string maxim;
    std::vector<ShownRating> impact_list;

    static constexpr std::array REQUIRED{"session_id", "maxim", "impact_list"};
};
VELMORA_RECORD(VerifyReasoningRequest, session_id, maxim, impact_list)

struct Reasoning {
    std::string reasoning;
};
VELMORA_RECORD(Reasoning, reasoning)

struct VerifyRerunRequest {
    std::string session_id;
    std::string maxim;
    std::string user_correction;

    static constexpr std::array REQUIRED{"session_id", "maxim", "user_correction"};
};
VELMORA_RECORD(VerifyRerunRequest, session_id, maxim, user_correction)

struct RevisedVerdict {
    engine::Verdict verdict = engine::Verdict::Unknown;
    std::string verdict_label;
    double ie_score = 0.0;
    physics::ImpactList impact_list;
};
VELMORA_RECORD(RevisedVerdict, verdict, verdict_label, ie_score, impact_list)

Reasoning verify_reasoning(const Session&, const VerifyReasoningRequest& req) {
    // The request holds only an id and a severity for each rating; physics::rated makes of each
    // pair the impact that the reasoning is generated from.
    const auto impacts = lists::map(req.impact_list, [](const ShownRating& rating) {
        return physics::rated(rating.id, rating.severity);
    });
    return {engine::verdict::generate_transduction_reasoning(req.maxim, impacts)};
}

RevisedVerdict verify_rerun(const Session&, const VerifyRerunRequest& req) {
    // rerate_maxim may fail, and http::unwrap lets only a success through, so the fields below are
    // read from a real revision.
    const auto revised =
        http::unwrap(engine::verdict::rerate_maxim(req.maxim, req.user_correction));
    // The label is worded for the individual track whatever mode the session is in, as the session
    // is not consulted.
    return {.verdict = revised.decision,
            .verdict_label = verdict_display_label(revised.decision, engine::Track::Individual),
            .ie_score = revised.ie_score,
            .impact_list = revised.impact_list};
}

}  // namespace

// The posted requests each name their session in a required session_id; the status route takes its
// own through SessionQuery.
void add_check_routes(http::Router& router) {
    router.get("/calibration/status", calibration_status);
    router.post("/calibration/run", calibration_run);
    router.post("/verify/reasoning", verify_reasoning);
    router.post("/verify/rerun", verify_rerun);
}

}  // namespace velmora::web::account
