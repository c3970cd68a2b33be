/*
 * Holds the steps that both tracks of phase two build their turn from. The analysis call yields a
 * JSON map, whose fields are read into the turn's analysis; the trail is extended from the map and
 * that reasoning, so the fields must be read first. The candidate is judged in a separate step,
 * and until then it may be a mere placeholder. The voice call and the fixed replies supply the
 * text for the person.
 */
#include "engine/phases/dialectic.hpp"

#include "engine/foundation/replies.hpp"
#include "support/console.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

// A candidate of 14 characters is dropped, one of 15 is kept.
constexpr std::size_t SHORTEST_CANDIDATE = 15;
// Compared with the whole candidate, so a maxim that merely contains one of these survives. Length
// alone already drops the shorter entries, such as "undetermined" with 12 characters.
constexpr std::string_view BAD_CANDIDATES[] = {
    "none",         "null", "needs_clarification", "universal principle", "act as necessary",
    "undetermined", "tbd"};

/// For the fields that are taken whatever their type.
std::string loose_text(json::Field field) {
    // Numbers, lists and the like become text here instead of throwing, as they would in
    // `text_field`.
    return field.truthy() ? json::plain(field.value()) : "";
}

}  // namespace

Json request_analysis(Turn& turn, std::string_view prompt, std::optional<CallType> call_type) {
    const auto reply =
        call_llm(prompt, {.call_type = call_type, .max_tokens = 8192, .temperature = 0.3});
    // The first two checks throw `NoAnalysis`, which ends the turn: there is no text from which to
    // salvage anything.
    if (const auto* failure = reply.failure()) {
        throw NoAnalysis(text::or_else(failure->message, "LLM returned error sentinel dict"));
    }
    if (const auto* value = reply.json(); value && !value->is_object()) {
        throw NoAnalysis(fmt::format("LLM returned non-string output type: {}",
                                     value->is_array() ? "list" : value->type_name()));
    }
    // Must be kept before the parse, whose failure below throws the plain exception that lets a
    // caller salvage parts of this text.
    if (const auto* written = reply.text()) turn.raw_reply = *written;

    auto parsed = safe_atomic_parse(reply);
    if (!parsed || !parsed->is_object()) throw std::runtime_error("Invalid dialectical output");
    return std::move(*parsed);
}

std::string text_field(const Json& reply, std::string_view key, std::string_view when_missing) {
    const auto field = json::field(reply, key);
    if (field.absent()) return std::string(when_missing);
    if (auto value = field.text()) return std::move(*value);
    throw std::runtime_error(fmt::format("{} is not a text", key));
}

std::string trimmed_field(const Json& reply, std::string_view key) {
    return text::trim(text_field(reply, key, ""));
}

void read_analysis(Turn& turn, const Json& reply) {
    // Filled in place: when a later field throws, those read before it stay set.
    auto& analysis = turn.analysis;
    // Upper case makes "ratify" and "RATIFY" the same move.
    analysis.move = text::upper(text_field(reply, "move", to_word(Move::Question)));
    analysis.reasoning = loose_text(json::field(reply, "philosophical_analysis"));
    analysis.candidate_maxim = trimmed_field(reply, "candidate_maxim");

    const auto latent_end = json::field(reply, "latent_end");
    // The stored end stands in for a missing key only. A key that is present but holds null gives
    // an empty end.
    analysis.latent_end = latent_end.absent()
                              ? turn.stored.latent_end.value_or("resolve this question")
                              : loose_text(latent_end);
    // Each premise is read under its own move alone, so a malformed one that does not matter to
    // this move cannot fail the turn.
    if (analysis.is(Move::Propose)) {
        analysis.epistemic_premise = trimmed_field(reply, "epistemic_premise");
    }
    if (analysis.is(Move::Ratify)) analysis.premise_text = trimmed_field(reply, "premise_text");
    analysis.provisional_note = trimmed_field(reply, "provisional_note");
}

void extend_trail(Turn& turn, const Json& reply) {
    auto entry = trimmed_field(reply, "trail_entry");
    if (entry.empty() && !turn.analysis.reasoning.empty()) {
        const auto reasoning = text_field(reply, "philosophical_analysis", "");
        // "Lying fails. It undoes trust." gives "Lying fails"; a sentence without a full stop is
        // cut at 120 characters.
        entry = text::head(text::trim(text::before(reasoning, ".")), 120);
    }
    if (entry.empty()) return;
    // The list is created with its first entry, so a trail that was never begun stays unset.
    auto& trail = turn.stored.argument_trail;
    (trail ? *trail : trail.emplace()).push_back(std::move(entry));
}

void judge_candidate(Analysis& analysis) {
    auto& candidate = analysis.candidate_maxim;
    // Clearing is how a candidate is refused: later steps see an empty text.
    if (text::length(candidate) < SHORTEST_CANDIDATE ||
        text::equals_any(text::lower(candidate), BAD_CANDIDATES)) {
        candidate.clear();
    }
}

void announce_move(const Analysis& analysis) {
    // Shows "none" for a candidate that was cleared, and at most 60 characters of any other.
    console::line("[PHASE 2 MOVE]: {} | Candidate: '{}'", analysis.move,
                  text::or_else(text::head(analysis.candidate_maxim, 60), "none"));
}

std::optional<std::string> request_voice(std::string_view prompt,
                                         std::optional<CallType> call_type) {
    return ask_text(
        prompt,
        {.call_type = call_type, .max_tokens = 2000, .temperature = 0.6, .thinking = Thinking::Low},
        {.min_length = 20, .strip_artifacts = true});
}

std::string offer_premise(std::string_view premise) {
    return fmt::format("The case for this seems established: {}. Shall we treat it as settled?",
                       premise);
}

std::string recall_premise(std::string_view premise) {
    return fmt::format(
        "Earlier we established: {}. Are you revising that, or pressing from a different angle?",
        premise);
}

std::string reasoning_or_question(const Analysis& analysis) {
    return text::or_else(
        analysis.reasoning,
        "What is the strongest reason in favour of the principle you are working toward?");
}

}  // namespace velmora::engine::phases
