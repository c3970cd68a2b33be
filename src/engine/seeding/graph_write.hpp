#pragma once

#include <string_view>
#include <vector>

#include "engine/seeding/records.hpp"
#include "graph_store/driver.hpp"

namespace velmora::engine::seeding {

/// Writes approved candidates as Branches, except those that mean the same as an end in the graph.
/// An update holds only for a Branch that exists and, with a `contributor_id`, is that
/// contributor's; any other candidate is new and gets an id of its own.
///
/// The candidates are written in one transaction. A candidate that is refused is counted and the
/// rest go on; when the graph cannot be read or written, or a text cannot be embedded, it throws
/// and nothing is written.
WriteSummary run_e2_graph_write(const std::vector<Candidate>& approved_candidates,
                                std::string_view session_tag, const graph_store::KuzuDriver& driver,
                                std::string_view contributor_id = "");

}  // namespace velmora::engine::seeding
