/*
 * Adds advice to a maxim that the physics has already judged. check_anchor_gap asks the graph
 * whether an active project supports the distressed Boughs, and generate_upaya_guidance has a
 * model write guidance from the distress, the intent and any consequence. The two do not call each
 * other and may be used apart. The guidance is first sought with a history tool when a driver is
 * given, then by a plain call with the same prompt if that brings no text.
 */
#include "engine/counsel/guidance.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "engine/counsel/prompts.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/tool_dispatch.hpp"
#include "engine/think/graph_queries.hpp"
#include "graph_store/stored_values.hpp"
#include "inference/endpoint.hpp"
#include "physics/ends.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

/// By a word in the end's id; the first that fits.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> NAMED_TENSIONS{{
    {"VELMORATY", "- Dependence: This path shifts agency to external factors.\n"},
    {"VITALITY", "- Friction: This choice depletes the energy required to sustain the effort.\n"},
    {"TRUTH", "- Incoherence: This action creates a contradiction in the project's logic.\n"},
    {"INTEGRITY", "- Fragility: This direction thins the structural bonds of the group.\n"},
}};

bool furthered_by_active_leaf(const graph_store::KuzuDriver& driver,
                              const std::vector<std::string>& boughs) {
    return driver.count("MATCH (p:Project)-[:FURTHERS]->(b:BasalEnd) WHERE b.id IN $boughs AND "
                        "p.status = $status RETURN count(p)",
                        {{"boughs", boughs}, {"status", graph_store::ProjectStatus::Active}}) > 0;
}

std::string tension_line(const physics::Distress& distress) {
    // Raised to capitals because the words in NAMED_TENSIONS are in capitals. A word may stand
    // anywhere in the id, and an id that holds two of them gets the line of the one listed
    // earlier.
    const auto id = text::upper(distress.node);
    for (const auto& [word, line] : NAMED_TENSIONS) {
        if (text::contains(id, word)) return std::string(line);
    }
    return fmt::format("- Systemic Strain: The weight on {} is reaching a critical threshold.\n",
                       end_label(id, LabelStyle::Capitalised));
}

std::string describe_tensions(const std::vector<physics::Distress>& distress,
                              std::string_view consequence) {
    // Joined with nothing in between, since each line already ends in a line break.
    auto tensions = text::join(distress, "", tension_line);
    if (!consequence.empty())
        tensions += fmt::format("- Consequence: {}\n", text::head(consequence, 200));
    // Harmony is claimed only when there is neither distress nor a consequence. A consequence
    // without distress yields its own line alone.
    return text::or_else(tensions,
                         "- Harmony: This path reinforces the existing structural stability.\n");
}

/// Empty when the tools are of no avail.
std::string ask_with_history(std::string_view prompt, const graph_store::KuzuDriver& driver) {
    const auto history = think::query_history_tool(driver);
    const ToolSchema schema{
        .name = history.name,
        .description = std::string(prompts::query_history_tool),
        .parameters = {{"query", "A short phrase describing what to look for."}}};
    // value() turns a failed answer into an exception, so attempt catches that and any error from
    // the tools in one place.
    const auto guidance = attempt([&] {
        return call_llm_with_tools(prompt, {schema}, dispatch_tools({history}),
                                   {.max_tokens = 300, .max_iterations = 2, .temperature = 0.4})
            .value();
    });
    // The failure is printed and then becomes an empty text, which the caller takes as the sign to
    // ask without tools.
    if (!guidance) {
        console::line("[UPAYA TOOL ERROR]: {}",
                      inference::in_providers_words(guidance.error().message));
    }
    return guidance.value_or("");
}

}  // namespace

std::vector<std::string> check_anchor_gap(const graph_store::KuzuDriver& driver,
                                          const std::vector<physics::Distress>& cascade_distress) {
    // Distress may also name ends that are not Boughs, and these are dropped because the query
    // matches projects to Boughs.
    auto boughs =
        lists::filter(lists::map(cascade_distress, &physics::Distress::node),
                      [](const auto& id) { return id.starts_with(physics::BOUGH_PREFIX); });
    if (boughs.empty()) return {};
    // One active project on any of the Boughs anchors them all: with three distressed and one
    // furthered, the result is empty. The flag means "anchored", so the fallback for a failed
    // query has to be true; false would report all of them as gaps.
    if (attempt([&] { return furthered_by_active_leaf(driver, boughs); }).value_or(true)) return {};
    return boughs;
}

std::string generate_upaya_guidance(const std::vector<physics::Distress>& distress_report,
                                    std::string_view user_intent, const GuidanceOptions& options) {
    const auto prompt =
        fill(prompts::upaya_guidance,
             {{"intent", user_intent},
              {"tensions", describe_tensions(distress_report, options.consequence_report)}});
    // The driver is optional and null by default, which skips the history lookup. Its guidance is
    // returned only if it holds text; otherwise control falls through to the call below.
    if (options.driver) {
        if (auto guidance = ask_with_history(prompt, *options.driver); !guidance.empty())
            return guidance;
    }
    return call_llm(prompt, {.use_json = false}).text_or_empty();
}

}  // namespace velmora::engine::counsel
