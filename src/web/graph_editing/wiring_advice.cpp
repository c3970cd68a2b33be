/*
 * Asks a model which ends a Leaf should further and how strongly. The prompt carries the Leaf's
 * name and description and a text chart of the load on the ends; the answer is then checked field
 * by field against the defaults of WiringAdvice, so a failed call still gives usable advice.
 */
#include "web/graph_editing/wiring_advice.hpp"

#include <algorithm>
#include <array>

#include "engine/foundation/two_call_turn.hpp"
#include "graph_store/leaves.hpp"
#include "physics/ends.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "web/graph_editing/prompts.hpp"

namespace velmora::web::graph_editing {
namespace {

// A load of 0.5 draws 2 blocks; from a load of 2 on, the bar stays at its longest, 8, while the
// figure beside it still shows the full load.
constexpr double BLOCKS_PER_UNIT = 4;
constexpr double LONGEST_BAR = 8;

/// After the Roots, in the order in which the prompt describes them.
constexpr std::array<std::string_view, physics::PILLAR_COUNT> BOUGHS_AS_PROMPTED{
    "BOUGH_VITALITY", "BOUGH_DIALECTIC", "BOUGH_UNDERSTANDING", "BOUGH_CHARACTER",
    "BOUGH_POLITEIA", "BOUGH_MASTERY",   "BOUGH_AESTHETICS",    "BOUGH_CARE"};

/// Empty when the graph cannot be read: the advice can do without.
std::string loading_block(const graph_store::KuzuDriver& driver) {
    const auto loads = attempt([&] { return graph_store::direct_end_loads(driver); });
    if (!loads) return "";

    const auto line = [&](std::string_view id) {
        const auto* found = lists::find(*loads, id, &graph_store::EndLoad::end_id);
        // An end with no recorded load still gets its line, with 0.00 and no bar, so the model
        // sees the unserved ends too.
        const double load = found ? numbers::round_to(found->total, 2) : 0.0;
        const double blocks = load > 0 ? std::min(load * BLOCKS_PER_UNIT, LONGEST_BAR) : 0;
        return fmt::format("  {:<28} {:.2f}  {}", id, load,
                           text::repeat("█", static_cast<text::Width>(blocks)));
    };
    auto lines = lists::map(physics::ROOT_IDS, line);
    lists::append(lines, lists::map(BOUGHS_AS_PROMPTED, line));
    return fill(prompts::manifold_loading, {{"lines", text::join(lines, "\n")}});
}

}  // namespace

WiringAdvice advise_wiring(const graph_store::KuzuDriver& driver, std::string_view name,
                           std::string_view description) {
    const auto prompt =
        fill(prompts::wire_suggestion,
             {{"name", name}, {"description", description}, {"loading", loading_block(driver)}});
    const auto error_tag = fmt::format("[wire-suggest] Gemini failed for {}: ", name);
    // A failed call becomes an empty object, in which both fields are absent, so both defaults
    // remain.
    const Json answer =
        engine::ask_structure(
            prompt, {.call_type = engine::CallType::E2Seed, .max_tokens = 120, .temperature = 0.2},
            error_tag)
            .value_or(Json::object());

    WiringAdvice advice;
    if (const auto given = json::field(answer, "strength"); !given.absent()) {
        const auto strength = json::to_number(given.value());
        // A strength that is absent keeps 0.5 and reading goes on, but one that is present and not
        // a number ends it here: the ends in the same answer are then ignored as well.
        if (!strength) {
            console::line("{}the strength is not a number", error_tag);
            return advice;
        }
        advice.strength = *strength;
    }
    // Ids that `find_end` does not know are dropped. When none is left, the default end stays, so
    // the list is not empty.
    auto ends = lists::filter(json::field(answer, "basal_connections").texts(), physics::find_end);
    if (!ends.empty()) advice.end_ids = std::move(ends);
    return advice;
}

}  // namespace velmora::web::graph_editing
