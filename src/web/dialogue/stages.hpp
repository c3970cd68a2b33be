#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sessions/session.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/wording/turn_response.hpp"

/// The stages of `process_turn`; private to this folder.
namespace velmora::web::dialogue {

inline constexpr std::string_view ENGINE_UNAVAILABLE =
    "The reasoning engine is unavailable (local model may be overloaded). Please try again in a "
    "moment.";

struct Turn {
    sessions::VelmoraSession& session;
    std::string_view input;
    sessions::DialogueState& state = session.dialogue_state;

    bool is_organization() const { return session.is_organization(); }
    KuzuDriver driver() const { return get_driver(session.active_db); }
    /// The conversation before this message: an organisation's whole, a person's latest lines.
    std::string full_context() const;
    /// Empty for an organisation.
    std::string personal_context() const;

    /// Answers without adding to the conversation.
    TurnResponse answer(std::string_view text) const;
    /// Answers, and remembers the exchange.
    TurnResponse close(std::string reply) const;
};

/// Nothing lets the turn go on to the next stage.
using Outcome = std::optional<TurnResponse>;

// intercepts.cpp: what is no utterance of the dialogue.
Outcome run_command(Turn& turn);
Outcome confirm_restatement(Turn& turn);
Outcome take_search_consent(Turn& turn);
Outcome switch_track(Turn& turn);

// after_verdict.cpp: the questions that a verdict leaves open.
Outcome answer_graph_offer(Turn& turn);
Outcome test_alternative(Turn& turn);

// briefing.cpp: what comes before an organisation's phase one.
Outcome choose_suggested_ends(Turn& turn);
Outcome require_ready_graph(Turn& turn);
Outcome run_briefing(Turn& turn);

// phases.cpp
TurnResponse run_phase_one(Turn& turn);
TurnResponse run_phase_two(Turn& turn);
TurnResponse run_phase_three(Turn& turn);

}  // namespace velmora::web::dialogue
