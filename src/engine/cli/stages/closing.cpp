/*
 * Closes a turn that reached no verdict: it logs a Pending pulse, prints either an answer drawn
 * from search evidence or a standing request for intent, then adds the words to the context buffer
 * and runs the entity monitor. The last two steps are also called by the judgement stage after its
 * own replies.
 */
#include "engine/cli/stages/closing.hpp"

#include "engine/cli/prompts.hpp"
#include "engine/cli/speech.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/manifold/pulse.hpp"
#include "engine/upkeep/entity_monitor.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

std::string evidence_line(const search::TruthAnchor& anchor) {
    return fmt::format("- {} (Source: {}, Reliability: {})", anchor.fact, anchor.source,
                       numbers::percent(anchor.pedigree));
}

std::string answer_claim(std::string_view claim, const search::SearchResult& found) {
    const auto& verdict = found.verdict;
    const auto prompt = fill(
        prompts::factual_answer,
        {
            {"claim", claim},
            {"validity", verdict.claim_validity},
            {"confidence", numbers::percent(verdict.confidence)},
            {"evidence", text::join(lists::first(found.truth_anchors, 3), "\n", evidence_line)},
            {"summary", verdict.summary},
        });
    // Two fallbacks are nested: without a value from the model the answer is the verdict's
    // summary, and an empty summary gives way to a fixed sentence.
    return ask_text(prompt, {.max_tokens = 500, .temperature = 0.5}, {.strip_artifacts = true})
        .value_or("Based on verified sources: " +
                  text::or_else(verdict.summary, "The claim could not be verified."));
}

}  // namespace

Flow answer_without_verdict(Session& session, Turn& turn) {
    manifold::Pulse pulse{.ie_score = 0.0, .verdict = Verdict::Pending};
    // For an organization the pulse keeps its default pillar strain.
    if (!session.is_organization()) {
        pulse.pillar_strain = manifold::calculate_pillar_strain(session.driver).value();
    }
    manifold::log_metabolic_pulse(session.driver, pulse);

    std::string voice = "Tell me more of your intent.";
    // A factual claim whose lookup failed has no search results, so it gets the request for intent
    // instead of an answer without evidence.
    if (turn.search_results && turn.classification.requires_search()) {
        voice = answer_claim(turn.user_input, *turn.search_results);
        session.terminal.print("\n[VERIFICATION RESPONSE GENERATED]");
    }
    session.terminal.print(reply_block(voice));
    record_voice(session, turn, voice);
    monitor_entities(session, turn);
    return Flow::EndTurn;
}

void record_voice(Session& session, const Turn& turn, std::string_view voice) {
    std::string said(voice);
    if (said.empty()) {
        said = fmt::format("I see your intent involves {}. How does this align with {}?",
                           turn.extraction.latent_end.value_or("None"),
                           turn.extraction.formal_maxim.value_or("None"));
        session.terminal.print("\nSocratic Partner (Fallback) > {}", said);
    }
    session.context_buffer.push_back("Velmora: " + said);
}

void monitor_entities(Session& session, const Turn& turn) {
    upkeep::run_entity_monitor(
        session.terminal, turn.user_input, session.driver, session.suppressed_entities,
        session.is_organization() ? std::optional(session.contributor_tag) : std::nullopt);
}

}  // namespace velmora::engine::cli
