/*
 * Finds the Leaves in the graph that pull against a proposed maxim and lists them as background
 * text. The maxim is first scored against the ends; each Leaf is then weighed by how its own ends
 * fare under those scores, and the most opposed are printed. The scores come first, so the graph
 * is not queried when there are none. A failure in either step ends in an empty string, which the
 * caller cannot tell from a maxim that nobody opposes.
 */
#include "engine/counsel/stakeholders.hpp"

#include <vector>

#include <fmt/format.h>

#include "engine/foundation/agent_names.hpp"
#include "engine/manifold/proximity.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fit.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

// The alignment has to lie below this, so faint opposition is passed over: a weight of 0.5 under a
// force of -0.1 gives -0.05 and is listed, a weight of 0.1 gives -0.01 and is not.
constexpr double CONFLICT_THRESHOLD = -0.02;
constexpr std::size_t DESCRIPTION_LIMIT = 130;
constexpr std::string_view HEADING =
    "The following maxims are already established in the Kingdom of Ends by other rational agents "
    "in this system. Each is under tension with the proposed principle:";

using EndValues = OrderedMap<std::string, double>;

// Stands for one project, not one person: a contributor with three projects can be listed three
// times.
struct Stakeholder {
    std::string description;
    std::string contributor;
    EndValues weights;
};

// The query gives one row for each FURTHERS edge, so a project with four ends comes back four
// times. The map folds those rows into one stakeholder with four weights.
std::vector<Stakeholder> read_stakeholders(const graph_store::KuzuDriver& driver) {
    struct Path {
        std::string id, name, description, contributor, end_id;
        std::optional<double> weight;
    };
    OrderedMap<std::string, Stakeholder> by_id;
    for (const auto& path : driver.query<Path>(
             "MATCH (p:Project)-[f:FURTHERS]->(e:BasalEnd) WHERE p.contributor IS NOT NULL "
             "RETURN p.id, p.name, p.desc_text, p.contributor, e.id, f.weight")) {
        // Relies on insert leaving an existing entry as it is; replacing it would lose the weights
        // from earlier rows.
        by_id.insert(path.id, {.description = text::or_else(path.description, path.name),
                               .contributor = path.contributor});
        // An edge without a weight adds nothing, which the sum later reads as 0.0.
        if (path.weight) by_id[path.id].weights.set(path.end_id, *path.weight);
    }
    return lists::map(by_id, [](const auto& entry) { return entry.second; });
}

/// Negative when the maxim pushes against the ends that the stakeholder furthers.
double alignment(const Stakeholder& stakeholder, const EndValues& forces) {
    // Weights of 0.8 and 0.5 under forces of -0.5 and 0.2 give -0.4 + 0.1 = -0.3. Ends that the
    // stakeholder does not further count as zero.
    return lists::sum(forces, [&](const auto& force) {
        return stakeholder.weights.get_or(force.first, 0.0) * force.second;
    });
}

std::string stakeholder_line(const Stakeholder& stakeholder) {
    return fmt::format("  • \"{}\" [{}]", text::abridge(stakeholder.description, DESCRIPTION_LIMIT),
                       agent_name(stakeholder.contributor));
}

}  // namespace

std::string get_conflicting_stakeholder_context(std::string_view proposed_maxim_text,
                                                const graph_store::ManifoldMap& fen_embeddings,
                                                const graph_store::KuzuDriver& driver,
                                                std::optional<std::size_t> top_k) {
    const auto forces =
        attempt_aloud("[KINGDOM CONTEXT]: Impact calculation failed (non-fatal): ", [&] {
            return manifold::calculate_teleological_impact(proposed_maxim_text, fen_embeddings)
                .scores;
        });
    if (!forces || forces->empty()) return "";

    const auto stakeholders = attempt_aloud("[KINGDOM CONTEXT]: Graph query failed (non-fatal): ",
                                            [&] { return read_stakeholders(driver); });
    if (!stakeholders) return "";

    const auto score = [&](const Stakeholder& one) { return alignment(one, *forces); };
    const auto opposed = lists::filter(
        *stakeholders, [&](const auto& one) { return score(one) < CONFLICT_THRESHOLD; });
    // Ascending order puts the most negative alignment first, so the cut keeps the strongest
    // opposition.
    const auto listed = lists::first(lists::sorted(opposed, score), top_k.value_or(opposed.size()));
    // Keeps the heading from standing alone, also when `top_k` is zero.
    if (listed.empty()) return "";
    return fmt::format("{}\n{}", HEADING, text::join(listed, "\n", stakeholder_line));
}

}  // namespace velmora::engine::counsel
