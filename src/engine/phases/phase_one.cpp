/*
 * Triages an utterance, has a model pull the facts out of it, and phrases the opening question of
 * a moral dialogue. The two entry points are separate steps: the GateFacts that
 * extract_phase_1_facts returns are the input from which extract_phase_1_moral_opening fills its
 * prompt and its packet. Each runs its model call inside attempt_aloud and puts fixed values in
 * place of a missing result, so a caller gets usable facts and a question to show even when the
 * model gives nothing.
 */
#include "engine/phases/phase_one.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/phases/phase_two.hpp"
#include "engine/phases/prompts.hpp"
#include "engine/phases/scrub.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

// Used both when the model's answer lacks a category and when there is no answer at all.
constexpr char GENERAL_CATEGORY[] = "General Intent";

std::string list_literal(const Texts& items) {
    return json::literal(json::encode(items));
}

// The concepts found by the triage serve twice: as a hint in the prompt, and as the entities when
// the model names none.
GateFacts ask_for_facts(std::string_view full_context, std::string_view user_input,
                        const Texts& concepts) {
    const auto prompt = fill(prompts::phase_one_facts, {{"concepts", list_literal(concepts)},
                                                        {"context", text::tail(full_context, 1000)},
                                                        {"user_input", user_input}});
    // A single attempt with a total budget equal to its timeout: this call comes before the person
    // sees anything, so it is not retried.
    const auto reply = call_llm(prompt, {.call_type = CallType::Light,
                                         .max_tokens = 160,
                                         .timeout_s = 12,
                                         .max_attempts = 1,
                                         .total_budget_s = 12});
    // A reply that does not parse becomes an empty Json, so the same field reads below serve both
    // cases and end in their fallbacks.
    const Json answer = safe_atomic_parse(reply).value_or(Json());
    // Scrubbed before the test for emptiness, so a list of which nothing survives the scrub also
    // gives way to the triage's concepts.
    const auto entities = scrub(present_items(json::field(answer, "entities")));
    return {.human_category = plain_field(answer, "english_category", GENERAL_CATEGORY),
            .entities = entities.empty() ? concepts : entities,
            .constraints = scrub(present_items(json::field(answer, "constraints"))),
            .timeline = plain_field(answer, "timeline", "unspecified"),
            .voice_response = plain_field(answer, "voice_response", "Acknowledged.")};
}

std::string opening_prompt(std::string_view full_context, std::string_view user_input,
                           const GateFacts& facts, const OpeningContext& context) {
    // The track picks the template and also how much of the dialogue is shown: a group's prompt
    // gets the full context, or "(first turn)" when that is empty, while an individual's gets only
    // the last 800 of it.
    const bool for_group = context.track == Track::Organization;
    return fill(for_group ? prompts::opening_org : prompts::opening_individual,
                {
                    {"orientation", SYSTEM_ORIENTATION_BLOCK},
                    {"situation", paragraph(context.situation_brief)},
                    {"personal_context",
                     headed_paragraph(prompts::personal_context_heading, context.personal_context)},
                    {"prior_context",
                     headed_paragraph(prompts::prior_context_heading, context.prior_context)},
                    {"register", CCL_REGISTER},
                    {"frame", KANTIAN_REGISTER},
                    {"context", for_group ? text::or_else(full_context, "(first turn)")
                                          : text::tail(full_context, 800)},
                    {"user_input", user_input},
                    {"entities", list_literal(facts.entities)},
                    {"category", facts.human_category},
                    {"brief", framed("", context.personal_brief, "\n")},
                });
}

// There are two fixed questions: this one stands in when ask_text returns no value, the one in
// extract_phase_1_moral_opening when the whole attempt yields none.
std::string opening_question(std::string_view prompt) {
    return ask_text(prompt, {.max_tokens = 2000, .temperature = 0.6, .thinking = Thinking::Low},
                    {.strip_artifacts = true})
        .value_or("Before we examine the principle — what is the specific action you are "
                  "considering taking?");
}

}  // namespace

GateFacts extract_phase_1_facts(std::string_view full_context, std::string_view user_input) {
    const auto triage = classify_utterance_type(user_input);
    console::line("[PHASE 1/3]: Classification... [{}] [Confidence: {:.2f}]", triage.classification,
                  triage.confidence);
    console::line("  Reasoning: {}", triage.reasoning);

    // Stands in when the extraction fails as a whole. Unlike a reply without entities, which falls
    // back to the concepts, this gives the single entity "unknown"; the constraints stay empty and
    // the timeline keeps its default.
    const GateFacts unread{.human_category = GENERAL_CATEGORY,
                           .entities = {"unknown"},
                           .voice_response = "I am ready to record that."};
    const auto ask = [&] {
        return ask_for_facts(full_context, user_input, triage.extracted_concepts);
    };
    auto facts = attempt_aloud("[VIVARO ERROR]: ", ask).value_or(unread);
    // Set after the extraction and from the triage alone, so classification, confidence and the
    // ink request are right even when `unread` was used.
    facts.classification = triage.classification;
    facts.confidence = triage.confidence;
    facts.is_ink_request = triage.is_structural();
    facts.facts_stored = true;
    return facts;
}

PhasePacket extract_phase_1_moral_opening(std::string_view full_context,
                                          std::string_view user_input, const GateFacts& gate_facts,
                                          const OpeningContext& context) {
    const auto prompt = opening_prompt(full_context, user_input, gate_facts, context);
    PhasePacket packet;
    packet.voice_response =
        attempt_aloud("[PHASE 1 MORAL OPENING ERROR]: ", [&] {
            return opening_question(prompt);
        }).value_or("What is the specific action you are considering, and whose choice is it?");
    // The outcome is the same whether the question came from the model or is fixed: a moral
    // question that completes the phase but leaves the maxim open.
    packet.classification = UtteranceType::Moral;
    packet.move = Move::Question;
    packet.phase_complete = true;
    packet.maxim_complete = packet.is_ink_request = false;
    // The facts are copied over so that the packet carries them on from here; the gate's own
    // voice_response is not used.
    packet.entities = gate_facts.entities;
    packet.constraints = gate_facts.constraints;
    packet.timeline = gate_facts.timeline;
    packet.human_category = gate_facts.human_category;
    packet.facts_stored = gate_facts.facts_stored;
    return packet;
}

}  // namespace velmora::engine::phases
