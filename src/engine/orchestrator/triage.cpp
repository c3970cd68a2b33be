/*
 * Sorts what a person said into intent, epistemic or context, and measures how close a text lies
 * to its nearest end. For the sorting, marker phrases are tried first and the model is asked only
 * when none fits. The atomic counters are the only state that calls share, and they record which
 * way each sorting went.
 */
#include "engine/orchestrator/triage.hpp"

#include <atomic>

#include "engine/foundation/llm.hpp"
#include "engine/orchestrator/prompts.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {
namespace {

// Upper case, because the input is upper-cased before the search; these count anywhere in it.
constexpr std::string_view EPISTEMIC_MARKERS[] = {
    "IF-THEN",         "IF WE DEFINE", "NEW LAW", "NEW RULE", "WHAT IS THE DEFINITION",
    "CHANGE THE RULE", "AXIOM",
};
// "UNIVERSALIZ" is a stem, which finds both "universalize" and "universalization".
constexpr std::string_view NORMATIVE_MARKERS[] = {
    "SHOULD",
    "OUGHT",
    "MUST",
    "WE NEED TO",
    "ONE OUGHT",
    "I BELIEVE",
    "THE EVIDENCE",
    "IT IS WRONG",
    "IT IS RIGHT",
    "IS IT PERMISSIBLE",
    "IS IT ETHICAL",
    "CAN I JUSTIFY",
    "WHAT IF EVERYONE",
    "UNIVERSALIZ",
};
/// These count only at the start.
constexpr std::string_view CASUAL_MARKERS[] = {
    "WHAT TIME", "WHAT DAY", "WHAT'S THE WEATHER", "WHO IS",         "TELL ME ABOUT",
    "WHAT IS",   "HOW DO I", "SEARCH FOR",         "REMIND ME",      "THANK",
    "HELLO",     "HI ",      "GOOD MORNING",       "GOOD AFTERNOON", "GOOD EVENING",
};

// Static storage starts these at 0.
std::atomic<std::int64_t> keyword_hits;
std::atomic<std::int64_t> gemini_calls;
std::atomic<std::int64_t> gemini_errors;

std::optional<InputKind> by_keyword(std::string_view user_input) {
    // Trimming lets an opening marker match after leading blanks. "HI " needs its space, so
    // "history" does not match, and a bare "hi" goes to the model.
    const auto upper = text::upper(text::trim(user_input));
    if (text::contains_any(upper, EPISTEMIC_MARKERS)) return InputKind::Epistemic;
    if (text::contains_any(upper, NORMATIVE_MARKERS)) return InputKind::Intent;
    if (text::starts_with_any(upper, CASUAL_MARKERS)) return InputKind::Context;
    return std::nullopt;
}

InputKind by_model(std::string_view user_input) {
    // The increment returns this call's own number, even when several threads count at once. Calls
    // that fail are included.
    const auto calls = ++gemini_calls;
    const auto reply =
        call_llm(fill(prompts::triage, {{"input", user_input}}), {.use_json = false,
                                                                  .call_type = CallType::Light,
                                                                  .max_tokens = 2048,
                                                                  .temperature = 0.0,
                                                                  .thinking = Thinking::None});
    if (reply.failed()) {
        // With `Intent`, a failed call cannot make `open_turn` end the turn as mere context.
        ++gemini_errors;
        console::line("[TRIAGE]: LLM error ({}) — defaulting to INTENT", reply.failure()->message);
        return InputKind::Intent;
    }
    const auto answer = text::upper(text::trim(reply.text_or_empty()));
    console::line("[TRIAGE]: {} — session fallbacks: {}", answer, calls);
    // The word may stand inside a longer answer, such as "Kind: context." If both words occur,
    // `Epistemic` wins; an empty or unrelated answer falls through to `Intent`.
    for (const auto kind : {InputKind::Epistemic, InputKind::Context}) {
        if (text::contains(answer, to_word(kind))) return kind;
    }
    return InputKind::Intent;
}

}  // namespace

InputKind triage_user_input(std::string_view user_input) {
    const auto kind = by_keyword(user_input);
    if (!kind) return by_model(user_input);
    ++keyword_hits;
    console::line("[TRIAGE]: {} (keyword)", *kind);
    return *kind;
}

ClassifierStats classifier_stats() {
    // The counters are read one after another, so during a concurrent triage they may not belong
    // to the same moment.
    return {keyword_hits, gemini_calls, gemini_errors};
}

StructuralAlarm check_bip_reflex(std::string_view user_input,
                                 const manifold::ManifoldMap& fen_embeddings, double epsilon) {
    const auto ranking = manifold::get_proximity_ranking(user_input, fen_embeddings, 1);
    // Testing for an empty ranking first keeps `front()` valid.
    if (ranking.empty() || ranking.front().similarity <= 0.0) return {};
    const auto& [end_id, similarity] = ranking.front();
    // The comparison is strict: at an epsilon of 0.65, a similarity of 0.65 raises no alarm. The
    // nearest end is reported either way.
    return {.alarm = similarity > epsilon, .similarity = similarity, .target = end_id};
}

}  // namespace velmora::engine::orchestrator
