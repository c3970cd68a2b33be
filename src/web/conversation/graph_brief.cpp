/*
 * Reads Branches, Leaves and pulses from the graph and words them for a prompt.
 * `load_graph_coverage` gathers the capped lists, `think_graph_brief` adds which Boughs have
 * Branches and derives the state, and the two text functions render that brief. The caps limit
 * what is listed, not what counts as populated, since Bough presence comes from a query of its
 * own.
 */
#include "web/conversation/graph_brief.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/manifold/pulse.hpp"
#include "graph_store/branches.hpp"
#include "graph_store/coverage.hpp"
#include "graph_store/leaves.hpp"
#include "physics/ends.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::web::conversation {
namespace {

using engine::end_label;
using engine::LabelStyle;
using graph_store::KuzuDriver;

constexpr std::size_t BRANCHES_SHOWN = 20;
constexpr std::size_t LEAVES_SHOWN = 8;

// The cap comes before the test for a name: of twenty rows with two unnamed, eighteen are listed,
// and no later row fills the gap.
std::vector<BriefedBranch> named_branches(const KuzuDriver& driver) {
    std::vector<BriefedBranch> branches;
    for (const auto& row : lists::first(graph_store::branches_on_boughs(driver), BRANCHES_SHOWN)) {
        if (!row.name.empty()) {
            branches.push_back({row.id, row.name, row.bough_id, text::trim(row.description)});
        }
    }
    return branches;
}

// Needs `branches` and `populated_boughs` filled in. Emptiness goes by the named list, so unnamed
// Branches alone leave the graph Empty even where they populate a Bough; otherwise three populated
// Boughs are Sparse and four are Populated.
GraphState state_of(const GraphBrief& brief) {
    if (brief.branches.empty()) return GraphState::Empty;
    return brief.populated_boughs.size() < SPARSE_BOUGH_CUTOFF ? GraphState::Sparse
                                                               : GraphState::Populated;
}

std::string described_line(std::string_view item, std::string_view desc) {
    return fmt::format("  {}{}{}", item, desc.empty() ? "" : ": ", desc);
}

}  // namespace

GraphCoverage load_graph_coverage(const KuzuDriver& driver) {
    GraphCoverage coverage{
        .branches = named_branches(driver),
        .maxim_count = engine::manifold::count_pulses(driver),
    };
    for (const auto& leaf : lists::first(graph_store::active_leaves(driver), LEAVES_SHOWN)) {
        if (leaf.name.empty()) continue;
        coverage.active_leaves.push_back(leaf.name);
        // Keyed by name, so Leaves that share a name share one description, though the name is
        // listed for each.
        coverage.leaf_descs.set(leaf.name, text::trim(leaf.description));
    }
    return coverage;
}

GraphBrief think_graph_brief(const KuzuDriver& driver) {
    GraphBrief brief{load_graph_coverage(driver)};
    const auto branched = graph_store::get_branch_presence(driver).branched_ids;
    // Walking the fixed list of ids, not the query's answer, sets the order and puts each Bough on
    // exactly one side.
    for (const auto id : physics::BOUGH_IDS) {
        auto& side = lists::contains(branched, id) ? brief.populated_boughs : brief.vacuum_boughs;
        side.emplace_back(id);
    }
    // Last, because it reads the Boughs sorted out above.
    brief.state = state_of(brief);
    return brief;
}

std::string think_brief_to_str(const GraphBrief& brief) {
    // An Empty brief is one sentence, even when it holds Leaves or maxims.
    if (brief.state == GraphState::Empty) {
        return "No personal graph yet — the person has not declared any commitments.";
    }
    std::vector<std::string> lines{"Declared commitments (Branches):"};
    for (const auto& branch : brief.branches) {
        const auto bough = end_label(branch.bough, LabelStyle::Title);
        lines.push_back(described_line(fmt::format("{} → {}", branch.name, bough), branch.desc));
    }
    if (!brief.active_leaves.empty()) lines.emplace_back("Active projects:");
    for (const auto& name : brief.active_leaves) {
        lines.push_back(described_line(name, brief.leaf_descs.get_or(name, "")));
    }
    if (!brief.vacuum_boughs.empty()) {
        lines.push_back("Domains with no branches yet: " + engine::end_labels(brief.vacuum_boughs));
    }
    if (brief.maxim_count != 0) {
        lines.push_back(fmt::format("Maxims tested: {}", brief.maxim_count));
    }
    return text::join(lines, "\n");
}

// Unlike `think_brief_to_str`, it has no early return: an empty graph still yields the density
// line.
std::string chat_graph_brief(const KuzuDriver& driver) {
    const auto brief = think_graph_brief(driver);
    std::vector<std::string> lines;
    if (!brief.branches.empty()) {
        lines.emplace_back("Personal branches (use id for add_leaf actions):");
    }
    for (const auto& branch : brief.branches) {
        lines.push_back(fmt::format("  {} [id: {}] → {}", branch.name, branch.id,
                                    end_label(branch.bough, LabelStyle::Title)));
    }
    if (!brief.active_leaves.empty()) {
        lines.push_back("Active projects: " + text::join(brief.active_leaves, ", "));
    }
    if (brief.maxim_count != 0) {
        lines.push_back(fmt::format("Ratified maxims: {}", brief.maxim_count));
    }
    lines.push_back(fmt::format("GRAPH DENSITY: {} ({} of 8 Boughs populated)", brief.state,
                                brief.populated_boughs.size()));
    return text::join(lines, "\n");
}

}  // namespace velmora::web::conversation
