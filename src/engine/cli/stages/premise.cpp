/*
 * Halts a turn whose phase two analysis rests on a factual claim, and lets the person choose what
 * becomes of it. The claim comes from the turn's packet or, failing that, from one flagged by
 * hand, and a vague one is restated before it is shown. A revision goes into the packet and the
 * grounding result, and a search goes into the session's search context. A full test puts the
 * packet aside and opens an exploration, after which `resume_moral_evaluation` takes the packet up
 * again. `run_phase` must have set the turn's phase first.
 */
#include "engine/cli/stages/premise.hpp"

#include <utility>

#include "engine/cli/prompts.hpp"
#include "engine/cli/search_step.hpp"
#include "engine/foundation/llm.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

// The fewest words that count as a claim: "taxes are high" is too short, "taxes are too high" is
// enough.
constexpr std::size_t WORDS_IN_CLAIM = 4;
// These point back at something said earlier and mean little on their own. The space after "it"
// and "this" keeps words such as "Italy" or "thistles" from matching.
constexpr std::string_view VAGUE_OPENERS[] = {"this ",      "that ", "the issue",     "the claim",
                                              "the matter", "it ",   "the underlying"};

// Any one sign is enough, so a question is weak however long it is.
bool claim_is_weak(std::string_view stated) {
    const auto claim = text::lower(text::trim(stated));
    return claim.ends_with('?') || text::words(claim).size() < WORDS_IN_CLAIM ||
           text::starts_with_any(claim, VAGUE_OPENERS);
}

std::string reformulate(Terminal& terminal, std::string_view full_context, std::string_view claim) {
    terminal.print("[PHASE 2.5]: Claim appears incomplete — attempting reformulation...");
    const auto prompt = fill(prompts::claim_reformulation,
                             {{"conversation", text::tail(full_context, 1500)}, {"claim", claim}});
    // A failed call counts as an empty answer, which then falls short of the word limit and leads
    // to asking the person.
    const auto reply = ask_text(prompt, {.max_tokens = 200, .temperature = 0.2}).value_or("");
    // Double quotes come off first and single ones after, so a claim wrapped in both, double
    // outside, comes out bare.
    const auto restated = text::trim(text::trim(reply, "\""), "'");

    if (text::words(restated).size() < WORDS_IN_CLAIM) {
        terminal.print("  Could not auto-reformulate. Please state the claim:");
    } else {
        terminal.print("\n  Reformulated claim: \"{}\"", restated);
        terminal.print("  (E) Edit  |  (P) Proceed with this");
        // Anything except "e" accepts the restated claim, including an empty answer.
        if (terminal.ask_lower("  >>> ") != "e") return restated;
    }
    // Reached after a failed restatement or a wish to edit. An empty answer falls back to the
    // original claim, not to the restated one.
    return text::or_else(terminal.ask("  Claim: "), claim);
}

std::string premise_box(std::string_view source, std::string_view premise) {
    return fmt::format("\n┌─ EPISTEMIC PREMISE {} ─────────────────────────────\n"
                       "│ The argument rests on an unverified claim:\n"
                       "│   \"{}\"\n"
                       "│\n"
                       "│ How would you like to proceed?\n"
                       "│   (R) Revise the claim before continuing\n"
                       "│   (S) Search for current information on this claim\n"
                       "│   (T) Run a full epistemic test on the claim\n"
                       "│       [adds several minutes, improves validity]\n"
                       "│   (P) Proceed with the claim as stated\n"
                       "└─────────────────────────────────────────────────────────",
                       source, premise);
}

void revise(Session& session, Turn& turn) {
    if (const auto claim = session.terminal.ask("  Revised claim: "); !claim.empty()) {
        turn.extraction.epistemic_premise = claim;
        // The person's own wording stands in for the outcome of a test, and the label records that
        // nothing has verified it.
        session.grounding.result = {
            .epistemic_maxim = "One ought to treat as established: " + claim,
            .ie_label = "UNVERIFIED (USER-REVISED)"};
    }
    session.terminal.print("[PHASE 2.5]: Premise revised. Proceeding to moral evaluation.");
}

void look_up(Session& session, const std::string& premise) {
    if (update_search_context(session, premise,
                              "[SEARCH]: Client unavailable — check TAVILY_API_KEY.")) {
        session.terminal.print(
            "\n[PHASE 2.5]: Factual context updated. Continuing with grounded premise.");
    }
}

void suspend_for_exploration(Session& session, const Turn& turn, const std::string& premise) {
    // The turn is about to end and its packet with it, so a copy is kept in the session for the
    // later resumption.
    session.grounding.suspended_extraction = turn.extraction;
    // Switching the moral dialogue off and the exploration on belong together:
    // `classify_utterance` then neither marks the next messages as moral nor classifies them.
    session.dialogue.in_maxim_discovery = false;
    session.exploration = {.active = true, .topic = premise, .moral_grounding = true};

    const auto opening =
        fmt::format("Let’s examine this claim carefully before we proceed.\n\nThe claim under "
                    "examination: “{}”\n\nWhat is the basis for this? Is it grounded in data, "
                    "expert consensus, historical precedent, or something else?",
                    premise);
    session.terminal.print("\n[PHASE 2.5]: Entering epistemic analysis.");
    session.terminal.print("[PHASE 2.5]: Topic: \"{}\"", premise);
    session.terminal.print("\nEpistemic Explorer > {}", opening);
    session.context_buffer.push_back("Explorer: " + opening);
}

}  // namespace

Flow examine_premise(Session& session, Turn& turn) {
    auto& terminal = session.terminal;
    // `done` limits this to one premise for as long as it stays set, so the person is not stopped
    // again on each later pass through phase two.
    if (turn.phase != Phase::Analysis || session.grounding.done) return Flow::Continue;
    const auto detected = turn.extraction.epistemic_premise.value_or("");
    // A detected claim wins over one flagged by hand. The flagged one is cleared in either case,
    // because the exchange runs before the choice is made, so it cannot come up again in a later
    // turn.
    auto premise =
        text::or_else(detected, std::exchange(session.grounding.manual_epistemic_claim, ""));
    if (premise.empty()) return Flow::Continue;

    if (claim_is_weak(premise)) premise = reformulate(terminal, turn.full_context, premise);
    terminal.print(premise_box(detected.empty() ? "MANUALLY FLAGGED" : "DETECTED", premise));
    // Keys pressed while the model was working would otherwise be read as the answer to this
    // question.
    terminal.discard_type_ahead();
    const auto choice = terminal.ask_lower(">>> ");
    // Set before the choice is acted on, so that a full test, which leaves early, counts as well.
    session.grounding.done = true;
    if (choice == "t") {
        suspend_for_exploration(session, turn, premise);
        return Flow::EndTurn;
    }
    if (choice == "r") {
        revise(session, turn);
    } else if (choice == "s") {
        look_up(session, premise);
    } else {
        // Reached by "p" and by any other input, so a mistyped letter means going on with the
        // claim as it stands.
        terminal.print("[PHASE 2.5]: Proceeding with premise as stated.");
    }
    return Flow::Continue;
}

}  // namespace velmora::engine::cli
