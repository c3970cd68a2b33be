/*
 * Lets a team have options assessed one at a time, talk the comparison over, and read or reset
 * what has been gathered. Assessments are filed in the session's org_comparison, and a
 * conversation turn is refused until at least one is there. The turn works on a copy of that state
 * and then records the exchange in the live one. Clearing the cache puts the team back at the
 * start, with the conversation gone as well.
 */
#include <array>
#include <string>
#include <vector>

#include "engine/collective/org_assessment.hpp"
#include "engine/collective/team_comparison.hpp"
#include "web/decide/comparison.hpp"

namespace velmora::web::decide {
namespace {

using engine::collective::AssessedOrgOption;

constexpr Counsel TEAM{.tag = "[org/decide/turn]", .speaker = "Team: "};

struct AssessOrgOptionRequest {
    std::string session_id;
    std::string option_name;
    std::string option_desc;
    std::string proposer_id;
    std::string context_id;

    // The description and the context id may be left out; they are then empty strings and are
    // passed to the assessment as such.
    static constexpr std::array REQUIRED{"session_id", "option_name", "proposer_id"};
};
VELMORA_RECORD(AssessOrgOptionRequest, session_id, option_name, option_desc, proposer_id,
               context_id)

/// A rating that failed is filed as nothing: the team is never shown a fair option that nobody
/// rated.
AssessedOrgOption org_decide_assess(const SharedSession& session,
                                    const AssessOrgOptionRequest& req) {
    const auto driver = open_graph(*session);
    // Unwrapping comes before the step that files the result, so a failed assessment leaves by
    // exception with the team's cache unchanged.
    const auto assessed = http::unwrap(answering_failure([&] {
        return engine::collective::assess_org_option_impact(driver, {.option_name = req.option_name,
                                                                     .option_desc = req.option_desc,
                                                                     .proposer_id = req.proposer_id,
                                                                     .context_id = req.context_id});
    }));
    session.step(
        [&](VelmoraSession& s) { file_by_name(s.dialogue_state.org_comparison.cache, assessed); });
    session->touch();
    return assessed;
}

struct TeamComparisonTurnRequest {
    std::string session_id;
    std::string user_input;
    std::string search_context;

    static constexpr std::array REQUIRED{"session_id", "user_input"};
};
VELMORA_RECORD(TeamComparisonTurnRequest, session_id, user_input, search_context)

ComparisonReply org_decide_turn(const SharedSession& session,
                                const TeamComparisonTurnRequest& req) {
    // Checks and copies in the same step, so the copy is known to hold at least one option. The
    // deduced return type is a value, which keeps the model call below independent of later
    // changes to the session.
    const auto team = session.step([](VelmoraSession& s) {
        require_assessed(s.dialogue_state.org_comparison.cache, NOTHING_ASSESSED_BY_TEAM);
        return s.dialogue_state.org_comparison;
    });
    const auto reply = ask_with_one_search(TEAM, req.search_context, [&](std::string_view found) {
        // The history passed here ends before the current message, which travels separately as the
        // user input and is recorded only once there is a reply.
        return engine::collective::run_team_comparison_turn(team.cache, team.history,
                                                            req.user_input, found);
    });
    session.step([&](VelmoraSession& s) {
        record_exchange(s.dialogue_state.org_comparison.history, TEAM, req.user_input, reply);
    });
    session->touch();
    return reply;
}

struct TeamCache {
    std::string session_id;
    std::vector<AssessedOrgOption> options;
    // Taken from the same cache in the same step as the options, so it equals their number. With
    // nothing assessed the reply is an empty list and 0, not a refusal.
    std::size_t count = 0;
    std::string context_id;
    std::string problem_statement;
};
VELMORA_RECORD(TeamCache, session_id, options, count, context_id, problem_statement)

TeamCache org_decide_cache(const SharedSession& session, const http::Path<CachePath>& path) {
    // A plain read: unlike the other team handlers it does not touch the session. The session id
    // in the reply is the one from the path.
    return session.step([&](VelmoraSession& s) {
        const auto& team = s.dialogue_state.org_comparison;
        return TeamCache{path.session_id, team.cache, team.cache.size(),
                         team.active_decide_context_id, team.active_decide_problem};
    });
}

Ok org_decide_cache_clear(const SharedSession& session, const http::Path<CachePath>&) {
    // Assigning a default value resets the whole comparison: the assessed options, the history,
    // the active context id and the problem statement. A turn after this is refused until an
    // option has been assessed again.
    session.step([](VelmoraSession& s) { s.dialogue_state.org_comparison = {}; });
    session->touch();
    return {};
}

}  // namespace

void add_team_routes(http::Router& router) {
    router.post("/org/decide/assess", org_decide_assess);
    router.post("/org/decide/turn", org_decide_turn);
    router.get("/org/decide/cache/{session_id}", org_decide_cache);
    router.remove("/org/decide/cache/{session_id}", org_decide_cache_clear);
}

}  // namespace velmora::web::decide
