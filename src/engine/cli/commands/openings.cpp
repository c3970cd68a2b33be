/*
 * Opens a moral dialogue from a typed situation or proposal. Both commands share one path and
 * differ only in their wording, which an Opening supplies. The text is settled first, then
 * recorded as an utterance; after that the dialogue is reopened, the briefs are gathered and the
 * first question is put. A cancelled text stops the path before the session is touched.
 */
#include "engine/cli/commands/openings.hpp"

#include <vector>

#include "engine/cli/speech.hpp"
#include "engine/cli/stages/moral_dialogue.hpp"
#include "engine/cli/stages/utterance.hpp"
#include "engine/verdict/briefs.hpp"
#include "support/interrupt.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

// An argument of exactly this length is used as it is; anything shorter leads to composing.
constexpr std::size_t MIN_ARGUMENT_LENGTH = 10;

// The wording that sets one command apart from the other. The default question is asked when the
// model offers no reply of its own.
struct Opening {
    std::string_view compose_heading;
    std::string_view announcement;
    std::string_view default_question;
};

constexpr Opening START{
    "\n  [COMPOSE]: Describe your situation.",
    "\n[START]: Classifier bypassed — routing directly to Phase 1 Socratic...",
    "What is the specific action you are considering?",
};
constexpr Opening PROPOSE{
    "\n  [COMPOSE]: Enter proposal text.",
    "\n[PROPOSE]: Classifier bypassed — routing directly to Phase 1 Socratic...",
    "What is the specific rule you are proposing?",
};

std::string next_composed_line(Terminal& terminal) {
    try {
        return terminal.ask("  > ");
    } catch (const EndOfInput&) {
        // The end of input counts as submitting, so lines already entered are kept. If there were
        // none, the joined text is empty and the caller treats that as cancelled.
        return ".send";
    }
}

// Collects lines until a command ends the input and joins them with single spaces, so line breaks
// are lost and blank lines dropped. An empty result means cancelled, whether by ".cancel" or by
// sending nothing.
std::string compose(Terminal& terminal, std::string_view heading) {
    terminal.print(heading);
    terminal.print("  Paste freely — each line is captured individually.");
    terminal.print("  Type  .send    on a new line to submit.");
    terminal.print("  Type  .cancel  to abort.\n");
    std::vector<std::string> lines;
    while (true) {
        const auto line = next_composed_line(terminal);
        if (text::lower(line) == ".send") return text::join(lines, " ");
        if (text::lower(line) == ".cancel") return "";
        if (!line.empty()) lines.push_back(line);
    }
}

// Runs the phase one extraction on the opening text and lets its result decide whether the
// dialogue advances. A brief that is missing is passed as an empty string.
void ask_opening_question(Session& session, const Turn& turn, const Opening& opening) {
    const auto packet = phases::extract_phase_1_moral_opening(
        turn.full_context, turn.user_input, {},
        {.track = session.track,
         .personal_brief = session.personal_brief.value_or(""),
         .situation_brief =
             verdict::generate_graph_situation_brief(session.driver, session.track).value_or("")});
    session.dialogue.advance(packet.phase_complete);
    reply(session, text::or_else(packet.voice_response, opening.default_question), 60);
}

Flow open_dialogue(Session& session, Turn& turn, const Opening& opening) {
    // A short argument is discarded rather than carried into the composed text: "lying" has five
    // characters, so the person starts afresh. Composed text has no minimum length beyond not
    // being empty.
    turn.user_input = text::length(turn.argument) >= MIN_ARGUMENT_LENGTH
                          ? turn.argument
                          : compose(session.terminal, opening.compose_heading);
    if (turn.user_input.empty()) {
        session.terminal.print("  [COMPOSE]: Cancelled.");
        return Flow::EndTurn;
    }
    record_utterance(session, turn);
    session.reopen_dialogue();
    session.dialogue.in_maxim_discovery = true;
    // The personal brief is fetched once and then kept on the session, while the situation brief
    // is generated anew for each opening.
    if (!session.personal_brief) {
        session.personal_brief = verdict::brief_on(
            session.driver, session.is_organization() ? session.contributor_tag : "");
    }
    // By this point the utterance is recorded and the dialogue reopened, so a failed preparation
    // ends the turn without undoing either.
    if (session.is_organization() && !prepare_org_dialogue(session, "'/explore'")) {
        return Flow::EndTurn;
    }

    session.terminal.print(opening.announcement);
    ask_opening_question(session, turn, opening);
    return Flow::EndTurn;
}

}  // namespace

Flow start_dialogue(Session& session, Turn& turn) {
    return open_dialogue(session, turn, START);
}

Flow propose_rule(Session& session, Turn& turn) {
    return open_dialogue(session, turn, PROPOSE);
}

}  // namespace velmora::engine::cli
