#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "graph_store/driver.hpp"
#include "vantage/parties.hpp"

/// Where a party's declared ends can be read, for its brief and for the rights check.
namespace velmora::web::mediation {

struct PartyGraphView {
    /// The graph to read, when there is one: the party's own, or the session's filtered by tag.
    std::optional<graph_store::KuzuDriver> graph;
    /// Whether `graph` holds other people's nodes too.
    bool filter_by_tag = false;
    /// The summary that the party sealed for a project, when that is all there is.
    std::optional<std::string> sealed_summary;
};

/// Resolves the party from `session_graph`. Its verdicts in that graph count only when `org_ends`
/// says so. Opens the party's own graph through the service's drivers.
PartyGraphView open_party_graph(const graph_store::KuzuDriver& session_graph, std::string_view tag,
                                bool org_ends = true);

}  // namespace velmora::web::mediation
