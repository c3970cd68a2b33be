/*
 * Sorts an utterance into a type with a confidence. The lowered text first passes three tiers in
 * which one matching pattern decides: graph commands, project starts, truth claims. If none
 * matches, the patterns for moral, epistemic and information wording are counted as evidence, and
 * the larger share wins. A model is asked only when those counts are all zero; its answer is
 * turned into the same kind of evidence, so both sources go through one decision.
 */
#include "engine/phases/triage.hpp"

#include <algorithm>

#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/phases/prompts.hpp"
#include "engine/phases/triage_patterns.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

// Each pattern table gets its own instance and with it its own static list, so its expressions are
// compiled once, on first use. The pointers that first_found returns into that list stay valid.
template <const auto& PATTERNS>
const std::vector<Regex>& compiled() {
    static const auto REGEXES = lists::map(PATTERNS, [](auto pattern) { return Regex(pattern); });
    return REGEXES;
}

/// Several patterns backtrack with the cube of the length of a run of white space.
std::string without_padding(std::string_view utterance) {
    // Runs of up to 16 characters stay as they are, which keeps the backtracking short. A longer
    // run shrinks to one line break if it held one, otherwise to one space, so the words around it
    // stay apart.
    static const Regex PADDING(R"(\s{17,})");
    return PADDING.replace(utterance, [](const Match& run) {
        return std::string(text::contains(run.group(), "\n") ? "\n" : " ");
    });
}

const Regex* first_found(const std::vector<Regex>& patterns, std::string_view lowered) {
    return lists::find(patterns, true, [&](const Regex& each) { return each.found_in(lowered); });
}

// Counts patterns, not occurrences: "should i" said twice adds one.
double count_found(const std::vector<Regex>& patterns, std::string_view lowered) {
    return lists::sum(patterns, [&](const Regex& each) { return each.found_in(lowered) ? 1 : 0; });
}

std::optional<Classification> as_graph_command(std::string_view lowered) {
    static const Regex CONCEPT(R"(add\s+['"]?([^'"]+)['"]?\s+to)");
    const auto* command = first_found(compiled<GRAPH_COMMANDS>(), lowered);
    if (!command) return std::nullopt;

    Classification result{
        UtteranceType::Structural, 0.95,
        fmt::format("Explicit graph command detected: pattern '{}'", command->pattern())};
    // The concept is what stands between "add" and the last "to" that fits: "add justice to the
    // graph" gives "justice". A command of another form, such as "create a node", is still
    // structural but has no concept.
    if (const auto named = CONCEPT.search(lowered)) result.extracted_concepts = {named->group(1)};
    return result;
}

std::optional<Classification> as_project_start(std::string_view lowered) {
    // The order of the patterns matters, as the first match supplies the name. "start a project
    // for garden" gives "garden" by the first pattern; the second would give "for garden".
    const auto* start = first_found(compiled<PROJECT_STARTS>(), lowered);
    if (!start) return std::nullopt;

    Classification result{UtteranceType::ProjectInitiation, 0.95,
                          "Project initiation detected — routes through Metabolic Promotion"};
    const auto match = start->search(lowered).value();
    // The last pattern has no group, so the match then holds only the whole text and the name
    // stays empty. A name of mere white space is dropped as well.
    const auto name = match.groups.size() > 1 ? text::trim(match.group(1)) : "";
    if (!name.empty()) result.extracted_concepts = {name};
    return result;
}

std::optional<Classification> as_truth_claim(std::string_view lowered) {
    static const Regex CLAIM(R"((?:that\s+)?\b(\w+(?:\s+\w+)?)\s+(?:is|are|will)\s+(\w+))");
    if (!first_found(compiled<TRUTH_CLAIMS>(), lowered)) return std::nullopt;

    // Takes the one or two words before "is", "are" or "will" and the word after: "they said the
    // bank is closing" gives "the bank is closing". A claim of another form keeps its type but is
    // recorded as unspecified.
    const auto match = CLAIM.search(lowered);
    const auto claim = match ? match->group() : "unspecified claim";
    return Classification{
        UtteranceType::FactualClaim,
        0.9,
        fmt::format("Truth-claim detected requiring external verification: '{}'", claim),
        {claim},
        EpistemicTier::FactualClaim};
}

// The scores are numbers of matching patterns, or a model's confidence put on a similar scale.
struct Evidence {
    double moral = 0.0;
    double committal = 0.0;
    double exploratory = 0.0;
    double information = 0.0;
    std::string_view source = " via pattern matching";

    double epistemic() const { return committal + exploratory; }
    bool none() const { return moral + epistemic() + information == 0.0; }
};

// The pointer to member lets a table row name the score that the model's answer fills.
struct ModelCategory {
    std::string_view word;
    double Evidence::*score;
};

constexpr ModelCategory MODEL_CATEGORIES[] = {{"MORAL", &Evidence::moral},
                                              {"EPISTEMIC_COMMITTAL", &Evidence::committal},
                                              {"EPISTEMIC_EXPLORATORY", &Evidence::exploratory}};

Evidence evidence_of_patterns(std::string_view lowered) {
    return {.moral = count_found(compiled<MORAL_INDICATORS>(), lowered),
            .committal = count_found(compiled<COMMITTAL_PATTERNS>(), lowered),
            .exploratory = count_found(compiled<EXPLORATORY_PATTERNS>(), lowered),
            .information = count_found(compiled<INFORMATION_REQUESTS>(), lowered)};
}

/// Throws when the answer is of no use.
Evidence evidence_of_model(std::string_view user_input) {
    const auto prompt = fill(prompts::intent_classifier, {{"user_input", user_input}});
    const Json answer = safe_atomic_parse(call_llm(prompt, {.max_tokens = 150, .temperature = 0.1}))
                            .value_or(Json());
    if (!answer.is_object() || answer.empty()) {
        throw std::runtime_error(fmt::format("safe_atomic_parse returned {}: {}",
                                             answer.type_name(), json::literal(answer)));
    }

    Evidence evidence{.source = " via LLM"};
    const auto type = json::field(answer, "type").text_or();
    const auto* category = lists::find(MODEL_CATEGORIES, type, &ModelCategory::word);
    const auto confidence = json::field(answer, "confidence");
    // An unlisted type or a missing confidence is not an error: the evidence stays at zero and the
    // utterance ends up casual.
    if (!category || confidence.absent()) return evidence;
    if (!confidence.number()) throw std::runtime_error("the confidence is not a number");
    // Full confidence weighs as much as three matching patterns: 0.8 becomes 2.4, which ends as a
    // confidence of 0.6.
    evidence.*category->score = 3 * *confidence.number();
    return evidence;
}

Classification scored(UtteranceType type, std::string_view finding, double score,
                      std::string_view source) {
    // Each point is worth 0.25, so two patterns give 0.5. From four on, the cap of 0.9 holds the
    // result below the 0.95 of an explicit command.
    return {type, std::min(0.25 * score, 0.9),
            fmt::format("{} (score: {:.2f}){}", finding, score, source)};
}

Classification decide(const Evidence& evidence) {
    const auto epistemic = evidence.epistemic();
    // A tie goes to the epistemic side, since moral evidence must be strictly greater. The floor
    // of zero keeps a negative epistemic score from making an utterance without moral evidence
    // moral.
    if (evidence.moral > std::max(epistemic, 0.0)) {
        return scored(UtteranceType::Moral, "Moral decision-making detected", evidence.moral,
                      evidence.source);
    }
    if (epistemic > 0.0) {
        // Both kinds add to the score, but the tier follows the larger; a tie is exploratory.
        const bool committal = evidence.committal > evidence.exploratory;
        auto result = scored(UtteranceType::Epistemic,
                             committal ? "Committal epistemic (moving toward belief adoption)"
                                       : "Exploratory epistemic (theoretical inquiry)",
                             epistemic, evidence.source);
        result.epistemic_tier = committal ? EpistemicTier::Committal : EpistemicTier::Exploratory;
        return result;
    }
    if (evidence.information > 0.0) {
        return {UtteranceType::Casual, 0.85,
                fmt::format("Factual information request (score: {:.0f}) - routes to casual",
                            evidence.information)};
    }
    return {UtteranceType::Casual, 0.5, "No structural, moral, or epistemic indicators detected"};
}

}  // namespace

Classification classify_utterance_type(std::string_view user_input) {
    const auto lowered = without_padding(text::lower(user_input));
    // The order is part of the rule: "should i believe the article about it" is a factual claim by
    // "article about" and doesn't reach the moral and epistemic counts.
    for (const auto tier : {as_graph_command, as_project_start, as_truth_claim}) {
        if (auto result = tier(lowered)) return std::move(*result);
    }
    const auto evidence = evidence_of_patterns(lowered);
    if (!evidence.none()) return decide(evidence);
    // The model reads the utterance as it was typed, not the lowered text. If the attempt fails,
    // the zero evidence from the patterns gives a casual result at 0.5.
    const auto ask = [&] { return evidence_of_model(user_input); };
    return decide(attempt_aloud("[CLASSIFICATION LLM ERROR]: ", ask).value_or(evidence));
}

}  // namespace velmora::engine::phases
