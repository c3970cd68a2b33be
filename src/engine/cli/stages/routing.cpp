/*
 * Sorts each message into a web answer, a casual reply or the deep path. The live query is tried
 * first and needs no classification; whatever it does not answer is classified, and the choice of
 * road reads that result, so this order matters. Ending the turn means that the person has been
 * answered, while Continue hands the message to the stages behind. The alarm found on the way
 * stays in the turn for `follow_up_remark`.
 */
#include "engine/cli/stages/routing.hpp"

#include "engine/cli/prompts.hpp"
#include "engine/cli/search_step.hpp"
#include "engine/cli/speech.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/phases/casual.hpp"
#include "search/knowledge_gap.hpp"
#include "search/presentation.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using phases::UtteranceType;

/// A longer message is a narrative.
constexpr std::size_t LONGEST_QUERY = 150;
constexpr double ALARM_SIMILARITY = 0.72;

// Words of judgement keep a message from being searched even when the gap classifier asks for it.
// "What is the right minimum wage today?" goes on to be classified because of "right".
constexpr std::string_view NO_SEARCH_INDICATORS[] = {
    "should",      "ought",      "permissible", "wrong",      "right",
    "moral",       "ethical",    "we will",     "we must",    "we propose",
    "we advocate", "we justify", "one must",    "inevitably", "advocate for",
};

// The limit is inclusive: a message of length 150 may be searched, one of 151 may not. The input
// is lowered because the indicators are in lower case.
bool may_be_searched(std::string_view input) {
    return text::length(input) <= LONGEST_QUERY &&
           !text::contains_any(text::lower(input), NO_SEARCH_INDICATORS);
}

void answer_from(Session& session, std::string_view question, const search::SearchResult& found) {
    const auto prompt = fill(prompts::live_answer,
                             {{"question", question}, {"results", search::format_for_llm(found)}});
    const auto reply = call_llm(prompt, {.use_json = false, .max_tokens = 250, .temperature = 0.4});
    // Without the model, the search's own direct answer is shown if it has one. It is not added to
    // the transcript, and the turn still ends in `answer_live_query`.
    if (reply.failed()) {
        session.terminal.print("[LLM ERROR]: {}", reply.failure()->message);
        if (!found.direct_answer.empty()) {
            session.terminal.print("\nVelmora > {}", found.direct_answer);
        }
        return;
    }
    // Cleaned before it is shown and stored, so that leftovers of the model's output do not return
    // in later prompts.
    const auto answer = strip_llm_artifacts(reply.text_or_empty());
    session.terminal.print("Velmora > {}\n{}", answer, rule("-", 40));
    session.context_buffer.push_back("Velmora: " + answer);
}

}  // namespace

Flow answer_live_query(Session& session, Turn& turn) {
    const auto gap = search::classify_knowledge_gap(turn.user_input);
    if (!gap.needs_search || !may_be_searched(turn.user_input)) return Flow::Continue;

    session.terminal.print("[KNOWLEDGE-GAP]: {}", gap.reason);
    session.terminal.print("[ROUTING]: Live query detected - bypassing LLM, searching directly...");
    const auto found = run_search(
        session.terminal, {.query = turn.user_input,
                           .unavailable = "[SEARCH]: Client unavailable - falling through to LLM"});
    // A search without a result does not end the turn: the message is classified and treated like
    // any other.
    if (!found) return Flow::Continue;
    session.terminal.print(search::format_verdict_display(*found));
    answer_from(session, turn.user_input, *found);
    return Flow::EndTurn;
}

Flow classify_utterance(Session& session, Turn& turn) {
    // During an exploration the classification is left as it is, since the messages are answers to
    // the explorer's questions.
    if (session.exploration.active) return Flow::Continue;
    if (session.dialogue.in_maxim_discovery) {
        // In mid-dialogue an answer such as "yes" says little about its type on its own, so the
        // type is set outright. The confidence of 1.0 is assigned, not measured.
        turn.classification = {.classification = UtteranceType::Moral,
                               .confidence = 1.0,
                               .reasoning = "Mid-dialogue sticky-state (classifier skipped)"};
        session.terminal.print("[STICKY-STATE]: Mid-dialogue override → MORAL");
    } else {
        turn.classification = phases::classify_utterance_type(turn.user_input);
        session.terminal.print(describe(turn.classification));
    }
    return Flow::Continue;
}

Flow choose_road(Session& session, Turn& turn) {
    auto& terminal = session.terminal;
    if (const auto type = turn.classification.classification; type != UtteranceType::Casual) {
        terminal.print("[ROUTING]: {} classification → Heavyweight path", type);
        // Only tells the person; no search is started here.
        if (turn.classification.requires_search()) {
            terminal.print("[TRUTH-CLAIM]: Factual assertion requires external verification");
        }
        return Flow::Continue;
    }

    // Runs only for casual messages and is kept in the turn, because `follow_up_remark` needs both
    // the alarm and its target.
    turn.alarm =
        orchestrator::check_bip_reflex(turn.user_input, session.fen_embeddings, ALARM_SIMILARITY);
    if (turn.alarm.alarm) {
        // An alarm has to come with a target: `value()` throws without one.
        terminal.print("\n[BIP ALARM]: Structural Proximity to {} ({:.2f})",
                       turn.alarm.target.value(), turn.alarm.similarity);
        terminal.print("[!] Engaging deep analysis...");
        return Flow::Continue;
    }
    const auto response = phases::generate_casual_response(turn.user_input);
    terminal.print("\nVelmora (Casual) > {}", response);
    session.context_buffer.push_back("Velmora > " + response);
    return Flow::EndTurn;
}

// The tier appears in brackets only when there is one, and the confidence is rounded to two
// places, so 0.874 is shown as 0.87.
std::string describe(const phases::Classification& found) {
    const auto& tier = found.epistemic_tier;
    return fmt::format("\n[CLASSIFICATION]: {}{} (confidence: {:.2f})\n  Reasoning: {}",
                       found.classification, tier ? fmt::format(" ({})", *tier) : "",
                       found.confidence, found.reasoning);
}

}  // namespace velmora::engine::cli
