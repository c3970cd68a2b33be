#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/database.hpp"

namespace velmora::engine::think {

/// One FURTHERS edge with the node that it starts from. A name that is not stored reads "None".
struct AuditWire {
    std::string id;
    std::string name = "None";
    std::string desc;
    /// Of the Branch or end that is furthered.
    std::string target_id;
    std::string target_name = "None";
    std::optional<double> weight;
};

struct AuditHindrance {
    std::string from_id;
    std::string from_name = "None";
    std::string to_id;
    std::string to_name = "None";
    std::optional<double> weight;
};

/// The structure of a graph, edge by edge; a node without edges is not in it.
struct AuditGraphDump {
    /// By end, then by name.
    std::vector<AuditWire> branches;
    /// Active Leaves only, by name.
    std::vector<AuditWire> leaf_branch;
    std::vector<AuditWire> leaf_bough;
    /// Between Leaves of any status, heaviest first.
    std::vector<AuditHindrance> hinders;
};

/// Throws `database::Error`.
AuditGraphDump build_audit_graph_dump(const database::Database& graph);

/// The whole dump, as the audit shows it to the model.
std::string format_audit_graph(const AuditGraphDump& dump);

/// Only the names and what each furthers, as the audit chat shows them.
std::string format_audit_graph_summary(const AuditGraphDump& dump);

}  // namespace velmora::engine::think
