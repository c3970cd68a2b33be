#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace velmora::engine::think {

inline constexpr std::string_view FINDING_PENDING = "pending";

/// One structural problem of a graph.
struct AuditFinding {
    /// Unique within its audit.
    std::string id;
    /// Clients choose the word that a settled finding gets, such as "resolved" or "dismissed".
    std::string status{FINDING_PENDING};
    /// The model's map, unchecked and with any keys of its own. It was asked for type, severity,
    /// title, explanation, nodes_involved, proposal and fix_actions.
    Json report = Json::object();

    bool is_pending() const { return status == FINDING_PENDING; }
    std::vector<std::string> nodes_involved() const;
    /// The report with the id and the status, as clients are sent it.
    Json to_json() const;
};

/// Has the model look for redundancy, misplacement, gaps and wrong HINDERS weights. No findings
/// mean a clean graph: a model that did not answer, or not readably, is a failure. It changes
/// nothing, and throws `database::Error` when the graph cannot be read.
Result<std::vector<AuditFinding>> run_graph_coherence_audit(const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::think
