/*
 * Builds a matrix of Boughs by participants from the rows of the commitment walk, and flags
 * participants by how their totals compare. The walk first fills nested maps of distinct names;
 * the rows, the totals and the flags are then all derived from these maps without reading the
 * graph again. The sorted participant list sets the order within each row.
 */
#include "web/views/coverage.hpp"

#include <algorithm>

#include "engine/foundation/end_labels.hpp"
#include "physics/distance.hpp"
#include "physics/ends.hpp"
#include "support/lists.hpp"
#include "web/views/commitment_walk.hpp"

namespace velmora::web::views {
namespace {

using Names = std::vector<std::string>;
/// Participant to Bough to names.
using Cells = OrderedMap<std::string, OrderedMap<std::string, Names>>;

constexpr WalkWording COVERAGE_WALK{
    .tag = "[org/coverage]",
    .labels = {"branch-bough", "leaf-bough", "leaf-branch-bough"},
    .leaf_owner = graph_store::LeafOwner::Recorder,
};

/// A participant and a Bough enter with the first row that names both, even without a name.
void add(Cells& cells, const graph_store::OwnedEnd& row) {
    // Rows without an owner and rows on ends that are not Boughs are left out, so they add no
    // participant.
    if (row.owner.empty() || !physics::is_bough(row.end_id)) return;
    auto& names = cells[row.owner][row.end_id];
    // The kind is not looked at, so a Branch and a Leaf of one name under the same Bough count
    // once.
    if (!row.name.empty() && !lists::contains(names, row.name)) names.push_back(row.name);
}

Cells gather(const graph_store::KuzuDriver& driver) {
    Cells cells;
    walk_commitments(driver, COVERAGE_WALK,
                     [&](const graph_store::OwnedEnd& row, CommitmentKind) { add(cells, row); });
    return cells;
}

int names_under(const Cells& cells, const std::string& participant, std::string_view bough) {
    // `participant` must be a key of `cells`, as those in the participant list are; a Bough
    // without an entry gives 0.
    const auto* names = cells.at(participant).find(std::string(bough));
    return names ? static_cast<int>(names->size()) : 0;
}

CoverageRow row_of(const Cells& cells, const Names& participants, std::string_view bough) {
    CoverageRow row{std::string(bough), engine::end_label(bough, engine::LabelStyle::Pillar), {}};
    for (const auto& participant : participants) {
        const auto* names = cells.at(participant).find(std::string(bough));
        row.cells.set(participant,
                      {names_under(cells, participant, bough), names ? *names : Names{}});
    }
    return row;
}

OrderedMap<std::string, CoverageFlag> flags_of(const Cells& cells, const Names& participants) {
    physics::AgentValues totals;
    for (const auto& participant : participants) {
        int total = 0;
        // Names are distinct only within a Bough, so one name under two Boughs adds 2 to the
        // total.
        for (const auto bough : physics::BOUGH_IDS) total += names_under(cells, participant, bough);
        totals.set(participant, total);
    }
    // The median of an odd number of whole totals is one of them.
    const bool whole_median = participants.size() % 2 == 1;
    OrderedMap<std::string, CoverageFlag> flags;
    // For totals 1, 4 and 7 the median goes out as the whole number 4; for 1, 4, 5 and 9 it stays
    // the fraction 4.5.
    for (const auto& [participant, flag] : physics::flag_coverage_outliers(totals)) {
        flags.set(participant,
                  {static_cast<std::int64_t>(flag.value),
                   whole_median ? Json(static_cast<std::int64_t>(flag.median)) : Json(flag.median),
                   flag.ratio, flag.flagged});
    }
    return flags;
}

}  // namespace

OrgCoverage org_coverage(const graph_store::KuzuDriver& driver) {
    const auto cells = gather(driver);
    OrgCoverage coverage;
    for (const auto& [participant, by_bough] : cells) coverage.participants.push_back(participant);
    // The maps hold participants in the order first met, so the sort must come before the rows are
    // built.
    std::ranges::sort(coverage.participants);
    for (const auto bough : physics::BOUGH_IDS)
        coverage.matrix.push_back(row_of(cells, coverage.participants, bough));
    coverage.coverage_flags = flags_of(cells, coverage.participants);
    return coverage;
}

}  // namespace velmora::web::views
