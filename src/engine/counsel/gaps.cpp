/*
 * Finds the Boughs that recent pulses have strained while the graph holds too little beneath them.
 * The strain values of up to twenty pulses are gathered by Bough, averaged and graded, and Boughs
 * below the moderate level drop out. The rest are checked against the Branch and Leaf counts, and
 * those lacking either become gaps, sorted by severity. The helpers let errors escape, and
 * compute_graph_gaps is the one place that turns them into an empty list.
 */
#include "engine/counsel/gaps.hpp"

#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/foundation/end_labels.hpp"
#include "graph_store/coverage.hpp"
#include "physics/ends.hpp"
#include "support/attempt_aloud.hpp"
#include "support/lists.hpp"
#include "support/spread.hpp"

namespace velmora::engine::counsel {
namespace {

/// By Bough, in the order in which they are met, starting from the newest pulse.
using StrainHistory = OrderedMap<std::string, std::vector<double>>;

std::vector<std::string> recent_strain_texts(const graph_store::KuzuDriver& driver) {
    return driver.query<std::string>(
        "MATCH (m:MetabolicPulse) WHERE coalesce(m.verdict, '') <> 'MAINTENANCE' "
        "AND coalesce(m.invalidated, false) = false "
        "RETURN m.pillar_strain ORDER BY m.timestamp_ms DESC LIMIT 20");
}

StrainHistory read_strain_history(const graph_store::KuzuDriver& driver) {
    StrainHistory history;
    for (const auto& stored : recent_strain_texts(driver)) {
        const auto strains = json::parse(stored);
        // Text that does not parse is skipped, but parsed text of the wrong shape throws below and
        // ends the whole search.
        if (!strains) continue;
        if (!strains->is_object()) throw std::runtime_error("a pulse's strain is not a map");
        for (const auto& [id, value] : strains->items()) {
            if (!id.starts_with(physics::BOUGH_PREFIX)) continue;
            // A falsy value such as null counts as 0.0 and lowers the mean, while a Bough the
            // pulse does not name gets no entry. Strains of 0.3 and null average 0.15, which is
            // moderate; 0.3 alone is elevated.
            const auto strain = json::truthy(value) ? json::to_number(value) : 0.0;
            if (!strain) throw std::runtime_error("the strain of " + id + " is not a number");
            history[id].push_back(*strain);
        }
    }
    return history;
}

std::optional<Strain> level_of(const std::vector<double>& strains) {
    const double mean = numbers::spread_of(strains).mean;
    if (mean >= STRAIN_ELEVATED) return Strain::Elevated;
    if (mean >= STRAIN_MODERATE) return Strain::Moderate;
    return std::nullopt;
}

std::vector<GraphGap> find_gaps(const graph_store::KuzuDriver& driver) {
    OrderedMap<std::string, Strain> strained;
    for (const auto& [id, strains] : read_strain_history(driver)) {
        if (const auto level = level_of(strains)) strained.set(id, *level);
    }
    // Spares the two coverage reads when no Bough is strained enough to matter.
    if (strained.empty()) return {};

    const auto branch_counts = graph_store::get_branch_presence(driver).branch_counts;
    const auto leaf_counts = graph_store::get_leafy_boughs(driver).leaf_counts;
    std::vector<GraphGap> gaps;
    for (const auto& [id, level] : strained) {
        const int branches = branch_counts.get_or(id, 0);
        const int leaves = leaf_counts.get_or(id, 0);
        if (branches > 0 && leaves > 0) continue;
        // A Bough without Branches is tier 1 even if it has Leaves; tier 2 therefore means
        // Branches but no Leaf.
        gaps.push_back({.bough_id = id,
                        .bough_label = end_label(id, LabelStyle::Title),
                        .tier = branches == 0 ? 1 : 2,
                        .strain = level,
                        .branch_count = branches,
                        .leaf_count = leaves});
    }
    // The tier weighs first and the strain breaks ties, relying on Elevated being declared before
    // Moderate. A tier 1 gap of moderate strain comes before a tier 2 gap of elevated strain.
    return lists::sorted(gaps, [](const GraphGap& gap) { return std::pair(gap.tier, gap.strain); });
}

}  // namespace

std::vector<GraphGap> compute_graph_gaps(const graph_store::KuzuDriver& driver) {
    return attempt_aloud("[GAP DETECTION ERROR]: ", [&] { return find_gaps(driver); }).value_or({});
}

}  // namespace velmora::engine::counsel
