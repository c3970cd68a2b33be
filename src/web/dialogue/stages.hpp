#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/phases/dialogue.hpp"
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

/// An organisation's rule left someone no path to their ends, and its proposer is asked for a
/// narrower one. The search itself is `DialogueState::alternative`.
struct NarrowerRule {};

/// What the dialogue waits for: the first of these that is open takes the message, and the
/// dialogue's phase takes it when nothing else is open. An open question is one alternative here,
/// one handler `answer` and one row of `MOMENTS` in turn.cpp.
using Awaited =
    std::variant<sessions::Restatement, sessions::SearchConsent, sessions::GraphOffer, NarrowerRule,
                 sessions::SuggestedEnds, sessions::Briefing, engine::phases::Phase>;

/// The first that is open, as the state stands now.
Awaited awaited_by(const Turn& turn);

// The ordinary steps of a turn, which answer no question.
// intercepts.cpp
Outcome run_command(Turn& turn);
Outcome switch_track(Turn& turn);
// briefing.cpp
/// An organisation's dialogue that has not reached phase two.
bool opens_org_dialogue(const Turn& turn);
Outcome require_ready_graph(Turn& turn);

// The answers to what the dialogue waits for. Each closes its question when it takes the message.
// intercepts.cpp: the answer is taken as it was typed.
Outcome answer(Turn& turn, const sessions::Restatement& wordings);
/// Not every reply answers it, but every reply closes it.
Outcome answer(Turn& turn, const sessions::SearchConsent& consent);
// after_verdict.cpp: the questions that a verdict leaves open.
Outcome answer(Turn& turn, const sessions::GraphOffer& offer);
Outcome answer(Turn& turn, NarrowerRule);
// briefing.cpp: what comes before an organisation's phase one.
Outcome answer(Turn& turn, const sessions::SuggestedEnds& ends);
Outcome answer(Turn& turn, sessions::Briefing);
// phases.cpp
Outcome answer(Turn& turn, engine::phases::Phase phase);

}  // namespace velmora::web::dialogue
