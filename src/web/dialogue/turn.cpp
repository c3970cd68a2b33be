#include "web/dialogue/turn.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <type_traits>
#include <variant>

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
           (turn.is_organization() && (state.questions.is_open<sessions::Briefing>() ||
                                       state.questions.is_open<sessions::SuggestedEnds>()));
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

// ---- What is open ----

/// A question that the dialogue has put is open until it is answered.
template <class Question>
std::optional<Question> if_open(const Turn& turn, std::type_identity<Question>) {
    return turn.state.questions.get<Question>();
}

std::optional<NarrowerRule> if_open(const Turn& turn, std::type_identity<NarrowerRule>) {
    if (!turn.is_organization() || !turn.state.alternative.awaiting_mprime) return std::nullopt;
    return NarrowerRule{};
}

std::optional<sessions::SuggestedEnds> if_open(const Turn& turn,
                                               std::type_identity<sessions::SuggestedEnds>) {
    if (!turn.is_organization()) return std::nullopt;
    return turn.state.questions.get<sessions::SuggestedEnds>();
}

/// An organisation without a case is briefed before its phase one.
std::optional<sessions::Briefing> if_open(const Turn& turn,
                                          std::type_identity<sessions::Briefing>) {
    const bool under_way = turn.state.questions.is_open<sessions::Briefing>();
    if (!opens_org_dialogue(turn) || (!under_way && !turn.session.case_context.empty())) {
        return std::nullopt;
    }
    return sessions::Briefing{};
}

std::optional<engine::phases::Phase> if_open(const Turn& turn,
                                             std::type_identity<engine::phases::Phase>) {
    return turn.state.moral.current_phase;
}

template <std::size_t I = 0>
Awaited first_open(const Turn& turn) {
    using Question = std::variant_alternative_t<I, Awaited>;
    auto open = if_open(turn, std::type_identity<Question>{});
    if constexpr (I + 1 < std::variant_size_v<Awaited>) {
        if (!open) return first_open<I + 1>(turn);
    }
    return Awaited{std::in_place_index<I>, *std::move(open)};
}

// ---- The order of a turn ----

/// Where a question meets the message among the ordinary steps.
enum class Moment {
    /// Before anything else reads the message: a switch phrase is a reply like any other.
    AsTyped,
    /// Once a switch phrase has switched the track.
    AfterSwitch,
    /// Once the background is gathered and small talk has been answered.
    AfterBackground,
    /// Last: once an organisation's graph has been found ready.
    Last,
};

/// By the alternatives of `Awaited`. A question that wins over another never meets the message
/// later than it.
constexpr std::array MOMENTS{Moment::AsTyped,     Moment::AsTyped,         Moment::AfterSwitch,
                             Moment::AfterSwitch, Moment::AfterBackground, Moment::Last,
                             Moment::Last};
static_assert(MOMENTS.size() == std::variant_size_v<Awaited>);
static_assert(std::ranges::is_sorted(MOMENTS));

/// What the dialogue waits for takes the message, if this is its moment.
template <Moment M>
Outcome answer_open_question(Turn& turn) {
    const auto awaited = awaited_by(turn);
    if (MOMENTS[awaited.index()] != M) return std::nullopt;
    return std::visit([&](const auto& question) { return answer(turn, question); }, awaited);
}

/// The first that answers ends the turn; the last always answers.
constexpr std::array STAGES{
    run_command,
    answer_open_question<Moment::AsTyped>,
    switch_track,
    note_activity,
    answer_open_question<Moment::AfterSwitch>,
    gather_background,
    answer_small_talk,
    answer_open_question<Moment::AfterBackground>,
    require_ready_graph,
    answer_open_question<Moment::Last>,
};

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
    throw std::logic_error("No stage answered the dialogue's turn.");
}

Awaited awaited_by(const Turn& turn) {
    return first_open(turn);
}

}  // namespace velmora::web::dialogue
