/*
 * Serves the steps that weigh a person's options one by one or together, and the cache that holds
 * the results. The two assessing routes run the model first and write to `ind_comparison` in a
 * separate session step, so a failed call leaves the earlier results in place. The readiness and
 * feasibility checks only report and store nothing. The cache routes read, shorten or reset what
 * the assessing routes stored.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/assessment/agentic.hpp"
#include "engine/assessment/feasibility.hpp"
#include "engine/assessment/readiness.hpp"
#include "engine/assessment/single_option.hpp"
#include "engine/counsel/gaps.hpp"
#include "engine/foundation/llm.hpp"
#include "support/lists.hpp"
#include "web/conversation/named_options.hpp"
#include "web/decide/comparison.hpp"

namespace velmora::web::decide {
namespace {

namespace assessment = engine::assessment;
using conversation::OptionInput;

// `option_desc` is not among the required fields and is empty unless given.
struct AssessIndOptionRequest {
    std::string session_id;
    std::string option_name;
    std::string option_desc;

    static constexpr std::array REQUIRED{"session_id", "option_name"};
};
VELMORA_RECORD(AssessIndOptionRequest, session_id, option_name, option_desc)

Json individual_decide_assess(const SharedSession& session, const AssessIndOptionRequest& req) {
    // Opens the graph and gathers the person's context before the model is asked; the driver and
    // the context block both go into the assessment.
    const auto person = describe_person(session, "[individual/decide/assess]");
    auto result = answering_failure([&] {
        return assessment::assess_option_impact({req.option_name, req.option_desc}, person.driver,
                                                person.context_block);
    });
    // Files a copy, since the result is still needed for the answer. With A and B cached,
    // assessing B again replaces B in its place, while assessing C gives A, B, C.
    session.step(
        [&](VelmoraSession& s) { file_by_name(s.dialogue_state.ind_comparison.cache, result); });
    session->touch();
    return assessment::option_result_json(result);
}

struct ReadinessCheckRequest {
    std::string session_id;
    std::vector<OptionInput> options;
    std::string situation;

    static constexpr std::array REQUIRED{"session_id", "options"};
};
VELMORA_RECORD(ReadinessCheckRequest, session_id, options, situation)

struct FeasibilityCheckRequest : ReadinessCheckRequest {};
// Adds no field of its own; the description names the base so that the inherited fields are still
// seen, and `REQUIRED` is inherited with them.
BOOST_DESCRIBE_STRUCT(FeasibilityCheckRequest, (ReadinessCheckRequest), ())

struct AssessAllOptionsRequest : ReadinessCheckRequest {};
BOOST_DESCRIBE_STRUCT(AssessAllOptionsRequest, (ReadinessCheckRequest), ())

struct ReadinessReport : assessment::Readiness {
    OrderedMap<std::string, std::string> explanations;
    std::vector<engine::counsel::GraphGap> active_gaps;
};
BOOST_DESCRIBE_STRUCT(ReadinessReport, (assessment::Readiness), (explanations, active_gaps))

ReadinessReport individual_decide_readiness_check(const Session& session,
                                                  const ReadinessCheckRequest& req) {
    // Checks the options before the graph is opened, so a request with too few named options costs
    // no graph or model work.
    const auto options = conversation::at_least_two_named_options(req.options);
    const auto driver = open_graph(*session);
    // Only the base part is filled here; explanations and gaps start empty.
    ReadinessReport report{answering_failure(
        [&] { return assessment::check_graph_readiness(options, driver, req.situation); })};
    // Explanations are made only for a graph that is not ready and has empty boughs to explain;
    // otherwise the field stays an empty map.
    if (report.status != assessment::ReadinessStatus::Ready && !report.empty_boughs.empty())
        report.explanations = assessment::explain_bough_gaps(options, report.empty_boughs);
    // Computed whatever the status, so even a ready graph can list gaps.
    report.active_gaps = engine::counsel::compute_graph_gaps(driver);
    return report;
}

struct FeasibilityResult {
    std::string name;
    assessment::FeasibilityFlag flag = assessment::FeasibilityFlag::Clean;
    std::optional<std::string> issue;
};
VELMORA_RECORD(FeasibilityResult, name, flag, issue)

struct FeasibilityResults {
    std::vector<FeasibilityResult> results;
};
VELMORA_RECORD(FeasibilityResults, results)

/// The session only pays: it is neither read nor kept alive.
FeasibilityResults individual_decide_feasibility_check(const Session&,
                                                       const FeasibilityCheckRequest& req) {
    // Each option is checked by itself against the same situation, and the results keep the order
    // of the options. Unlike the readiness check, this one does not go through
    // `at_least_two_named_options`.
    return {lists::map(conversation::named_options(req.options), [&](const assessment::Option& o) {
        auto [flag, issue] = assessment::check_option_feasibility(o, req.situation);
        return FeasibilityResult{o.name, flag, std::move(issue)};
    })};
}

struct AssessedOptions {
    std::vector<Json> results;
};
VELMORA_RECORD(AssessedOptions, results)

assessment::OptionResults assess_together(const std::vector<assessment::Option>& options,
                                          const KuzuDriver& driver, std::string_view situation) {
    // Missing agentic tools are answered with a 400 that carries the exception's own text; other
    // exceptions pass through this catch.
    try {
        return answering_failure(
            [&] { return assessment::assess_options_agentic(options, driver, situation); });
    } catch (const engine::AgenticToolsUnavailable& unavailable) {
        throw HttpError(400, unavailable.what());
    }
}

AssessedOptions individual_decide_assess_all(const SharedSession& session,
                                             const AssessAllOptionsRequest& req) {
    const auto options = conversation::at_least_two_named_options(req.options);
    auto results = assess_together(options, open_graph(*session), req.situation);
    // Cache and situation are written in one step, so a reader never sees new results beside the
    // old situation. The whole cache is replaced: after A and B, assessing C and D together leaves
    // only C and D.
    session.step([&](VelmoraSession& s) {
        s.dialogue_state.ind_comparison.cache = results;
        s.dialogue_state.ind_comparison.situation = req.situation;
    });
    session->touch();
    return {lists::map(results, assessment::option_result_json)};
}

struct AssessedCache {
    std::string session_id;
    std::vector<Json> options;
    std::size_t count = 0;
};
VELMORA_RECORD(AssessedCache, session_id, options, count)

AssessedCache individual_decide_cache(const SharedSession& session,
                                      const http::Path<CachePath>& path) {
    // Takes a copy within the step, so the conversion to JSON works on a fixed list after the
    // session is released.
    const auto cache =
        session.step([](VelmoraSession& s) { return s.dialogue_state.ind_comparison.cache; });
    // The count is taken from the same copy, so it agrees with the options listed.
    return {path.session_id, lists::map(cache, assessment::option_result_json), cache.size()};
}

struct RemoveOptionRequest {
    std::string session_id;
    std::string option_name;

    static constexpr std::array REQUIRED{"session_id", "option_name"};
};
VELMORA_RECORD(RemoveOptionRequest, session_id, option_name)

/// Takes the first option of just that name out of the comparison, so that no later step is told of
/// it; the options that are left. The history of the talk stays as it was said.
AssessedOptions individual_decide_remove_option(const SharedSession& session,
                                                const RemoveOptionRequest& req) {
    const auto left = session.step([&](VelmoraSession& s) {
        auto& cache = s.dialogue_state.ind_comparison.cache;
        // Names must match exactly. With A, B, B cached, removing B leaves A, B.
        const auto named =
            std::ranges::find(cache, req.option_name, &assessment::OptionResult::name);
        // An unknown name is no error: nothing is erased, and the answer lists the unchanged
        // cache.
        if (named != cache.end()) cache.erase(named);
        return cache;
    });
    session->touch();
    return {lists::map(left, assessment::option_result_json)};
}

/// The argument structure outlasts the comparison, so that a new one is still argued the same way.
Ok individual_decide_cache_clear(const SharedSession& session, const http::Path<CachePath>&) {
    session.step([](VelmoraSession& s) {
        auto& comparison = s.dialogue_state.ind_comparison;
        // The new value is built before it is assigned, so `restructured` is moved out before the
        // old comparison is overwritten. Fields not named here, among them the cache and the
        // situation, go back to their defaults.
        comparison = {.restructured = std::move(comparison.restructured)};
    });
    session->touch();
    return {};
}

}  // namespace

void add_assessment_routes(http::Router& router) {
    router.post("/individual/decide/assess", individual_decide_assess);
    router.post("/individual/decide/readiness-check", individual_decide_readiness_check);
    router.post("/individual/decide/feasibility-check", individual_decide_feasibility_check);
    router.post("/individual/decide/assess-all", individual_decide_assess_all);
}

// Both cache paths carry the session's id, read through `CachePath`; removing an option names the
// session in the request instead.
void add_cache_routes(http::Router& router) {
    router.get("/individual/decide/cache/{session_id}", individual_decide_cache);
    router.post("/individual/decide/remove-option", individual_decide_remove_option);
    router.remove("/individual/decide/cache/{session_id}", individual_decide_cache_clear);
}

}  // namespace velmora::web::decide
