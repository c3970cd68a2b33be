#include "web/dialogue/turn.hpp"

#include <array>

#include "engine/orchestrator/triage.hpp"
#include "engine/phases/casual.hpp"
#include "engine/verdict/briefs.hpp"
#include "web/core/files/personal_files.hpp"
#include "web/dialogue/exchange.hpp"
#include "web/dialogue/progress.hpp"
#include "web/dialogue/stages.hpp"

namespace velmora::web::dialogue {
namespace {

Outcome note_activity(Turn& turn) {
    turn.session.touch();
    return std::nullopt;
}

Outcome gather_background(Turn& turn) {
    namespace verdict = engine::verdict;
    auto& session = turn.session;
    const auto driver = turn.driver();
    if (!turn.state.context_block) {
        turn.state.context_block =
            verdict::generate_unified_context_block(driver, session.track()).value_or("");
    }
    if (!session.personal_brief) {
        session.personal_brief = verdict::brief_on(driver, session.contributor_tag);
    }
    return std::nullopt;
}

/// A briefing and a list of suggested ends can both be open before the first utterance, and triage
/// would take the facts and numbers that answer them for small talk.
bool awaits_an_answer(const Turn& turn) {
    const auto& state = turn.state;
    return state.moral.in_maxim_discovery ||
           (turn.is_organization() &&
            (state.in_briefing_elicitation || !state.pending_attributed_ends.empty()));
}

Outcome answer_small_talk(Turn& turn) {
    using engine::orchestrator::InputKind;
    const auto kind = engine::orchestrator::triage_user_input(turn.input);
    if (kind == InputKind::Context && !awaits_an_answer(turn)) {
        return turn.close(engine::phases::generate_casual_response(
            turn.input, turn.session.personal_brief.value_or("")));
    }
    turn.state.moral.in_maxim_discovery = true;
    return std::nullopt;
}

/// The first that answers ends the turn, so an earlier open question wins over a later one.
constexpr std::array STAGES{
    run_command,       confirm_restatement,   take_search_consent, switch_track,
    note_activity,     answer_graph_offer,    test_alternative,    gather_background,
    answer_small_talk, choose_suggested_ends, require_ready_graph, run_briefing,
};

TurnResponse run_phase(Turn& turn) {
    using engine::phases::Phase;
    switch (turn.state.moral.current_phase) {
        case Phase::Opening: return run_phase_one(turn);
        case Phase::Analysis: return run_phase_two(turn);
        case Phase::Verification: return run_phase_three(turn);
        case Phase::Completed: break;
    }
    start_over(turn.session);
    return turn.close("The dialogue has completed. Would you like to examine a new maxim?");
}

}  // namespace

std::string Turn::full_context() const {
    return is_organization() ? session.build_full_context(std::nullopt)
                             : session.build_full_context(10);
}

std::string Turn::personal_context() const {
    return is_organization() ? "" : read_personal_context(session.active_db);
}

TurnResponse Turn::answer(std::string_view text) const {
    return make_turn_response(session, std::string(text));
}

TurnResponse Turn::close(std::string reply) const {
    return close_turn(session, input, std::move(reply));
}

TurnResponse process_turn(sessions::VelmoraSession& session, std::string_view user_input) {
    Turn turn{session, user_input};
    for (const auto stage : STAGES) {
        if (auto answer = stage(turn)) return *std::move(answer);
    }
    return run_phase(turn);
}

}  // namespace velmora::web::dialogue
