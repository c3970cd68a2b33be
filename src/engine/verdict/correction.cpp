/*
 * Has a model explain how a maxim was rated, then rates the maxim again if the person objects. The
 * terminal function runs both steps: the ratings go into the explanation, the person's answer goes
 * into a new extraction, and the new ratings are scored and turned into a verdict. The revised
 * result is returned to the caller, and the ratings passed in are left as they were.
 */
#include "engine/verdict/correction.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/ratings.hpp"
#include "engine/foundation/verdict_box.hpp"
#include "engine/verdict/prompts.hpp"
#include "engine/verdict/transducer.hpp"
#include "physics/ends.hpp"
#include "physics/incoherence.hpp"
#include "support/fill.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

constexpr text::Width RULE_WIDTH = 60;

std::string ratings_block(const physics::ImpactList& ratings) {
    // Ratings that the echo has revised name the NEUTRAL ends too.
    const auto impact_list = without_neutral(ratings);
    // Tested after the NEUTRAL ratings are gone, so a list that names only NEUTRAL ends gets this
    // sentence just as an empty list does.
    if (impact_list.empty()) return "ALL 8 ROOTS RATED NEUTRAL — no structural damage detected.";
    const auto lines = text::join(impact_list, "\n", [](const physics::ImpactEntry& entry) {
        // Only a Root is given its pillar label; any other end appears under its bare id.
        const auto label =
            physics::is_root(entry.id) ? end_label(entry.id, LabelStyle::Pillar) : entry.id;
        return fmt::format("  {}: {}", label, entry.severity);
    });
    return fmt::format(
        "NON-NEUTRAL RATINGS:\n{}\n  ({} Roots rated NEUTRAL — no structural contact)", lines,
        std::ssize(physics::ROOT_IDS) - std::ssize(impact_list));
}

void show(Terminal& terminal, const Rerating& revised) {
    const auto rule = text::repeat("=", RULE_WIDTH);
    // A Rerating carries no earlier score to subtract, so the whole new score is passed as the
    // delta as well.
    terminal.print(format_velmora_hud(
        {.ie_score = revised.ie_score, .delta = revised.ie_score, .status = revised.decision}));
    terminal.print(rule);
    terminal.print("[REVISED DECISION]: {}", revised.decision);
    terminal.print("[REVISED I_E SCORE]: {:.3f}", revised.ie_score);
    terminal.print(rule + "\n");
}

}  // namespace

std::string generate_transduction_reasoning(std::string_view maxim,
                                            const physics::ImpactList& impact_list) {
    const auto prompt = fill(prompts::transduction_reasoning,
                             {{"maxim", maxim}, {"ratings", ratings_block(impact_list)}});
    // A failed call becomes an empty text, so the terminal flow still reaches its question, only
    // without an explanation above it.
    return ask_text(prompt, {.call_type = CallType::Counsel,
                             .max_tokens = 600,
                             .temperature = 0.3,
                             .thinking = Thinking::None})
        .value_or("");
}

Result<Rerating> rerate_maxim(std::string_view maxim, std::string_view user_correction) {
    const auto rated =
        extract_impacted_ends(maxim, {.user_correction = std::string(user_correction)});
    // Stops before scoring: a failed extraction has no ratings, and scoring an empty list in its
    // place could pass for a real verdict.
    if (!rated) return Failure{rated.error().message};
    const double ie = physics::compute_executive_incoherence(rated->impact_list).score;
    // The verdict is derived from the new score alone, under the strict limits; the earlier
    // verdict has no say in it.
    return Rerating{.decision = verdict_for({.ie = ie}, Limits::Strict),
                    .ie_score = ie,
                    .impact_list = rated->impact_list};
}

std::optional<Rerating> run_path_b_terminal(Terminal& terminal, std::string_view maxim,
                                            const physics::ImpactList& impact_list) {
    const auto rule = "\n" + text::repeat("─", RULE_WIDTH);
    terminal.print(rule);
    terminal.print("Merovan > Generating causal reasoning...\n");
    terminal.print(generate_transduction_reasoning(maxim, impact_list));
    terminal.print(rule);

    const auto correction =
        terminal.ask("\nYour response (press Enter to accept, or describe what Merovan missed): ");
    // Pressing Enter ends the exchange here, without a second rating call.
    if (correction.empty()) {
        terminal.print("\n[Reasoning accepted — original verdict stands.]\n");
        return std::nullopt;
    }

    terminal.print("\n[Re-running transduction with your clarification...]\n");
    // Only the maxim and the person's answer are sent on. The earlier ratings and the explanation
    // just shown are not, so the answer has to make sense without them.
    const auto revised = rerate_maxim(maxim, correction);
    if (!revised) {
        terminal.print("[PATH B ERROR]: {}", revised.error().message);
        return std::nullopt;
    }
    show(terminal, *revised);
    return *revised;
}

}  // namespace velmora::engine::verdict
