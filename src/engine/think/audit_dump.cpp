/*
 * Reads the edges of a graph into an AuditGraphDump and renders it as prompt text.
 * build_audit_graph_dump is the one step that touches the database; both formatters work from the
 * dump alone. The full form gives descriptions, weights and hindrances, the summary only names and
 * what they further.
 */
#include "engine/think/audit_dump.hpp"

#include "engine/foundation/end_labels.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::think {
namespace {

using Lines = std::vector<std::string>;

constexpr std::string_view NO_DESCRIPTION = "(no description)";

// An edge without a stored weight reads None, which keeps it apart from a weight of 0.
std::string weight_text(std::optional<double> weight) {
    return weight ? numbers::shortest(*weight) : "None";
}

std::string introduce(const AuditWire& node, std::string_view description) {
    return fmt::format("  [{}] \"{}\"\n    Description: {}", node.id, node.name, description);
}

std::string describe_branch(const AuditWire& wire) {
    return fmt::format("{}\n    Wired to Bough: {} (w={})",
                       introduce(wire, text::trim(text::or_else(wire.desc, NO_DESCRIPTION))),
                       wire.target_id, weight_text(wire.weight));
}

// Gathers the wires of each Leaf under a single entry, keyed by id so that Leaves sharing a name
// stay apart. A Leaf wired to a Branch with 0.8 and to a Bough with 0.5 gets one description
// followed by two "Wired to" lines, the Branch first because those wires are walked first.
Lines describe_leaves(const AuditGraphDump& dump) {
    struct Leaf {
        std::string name;
        std::string entry;
    };
    OrderedMap<std::string, Leaf> leaves;
    const auto connect = [&](const AuditWire& wire, std::string_view target) {
        // Runs for every wire and relies on insert leaving an id that is already there untouched;
        // replacing it would lose the wires appended so far.
        leaves.insert(
            wire.id,
            {wire.name, introduce(wire, text::or_else(text::trim(wire.desc), NO_DESCRIPTION))});
        leaves[wire.id].entry +=
            fmt::format("\n    Wired to → {} w={}", target, weight_text(wire.weight));
    };
    for (const auto& wire : dump.leaf_branch) {
        connect(wire, fmt::format("Branch: \"{}\" ({})", wire.target_name, wire.target_id));
    }
    for (const auto& wire : dump.leaf_bough) connect(wire, "Bough: " + wire.target_id);

    // Leaves wired only to a Bough are added after all others, so the entries need sorting by name
    // across both groups.
    const auto gathered = lists::map(leaves, [](const auto& leaf) { return leaf.second; });
    return lists::map(lists::sorted(gathered, &Leaf::name), &Leaf::entry);
}

std::string describe_hindrance(const AuditHindrance& edge) {
    return fmt::format("  \"{}\" ⊗ \"{}\" (weight: {})", edge.from_name, edge.to_name,
                       weight_text(edge.weight));
}

std::string section(std::string_view heading, const Lines& entries) {
    return fmt::format("{}\n{}", heading, text::or_else(text::join(entries, "\n"), "  (none)"));
}

}  // namespace

// The Leaf queries keep to ACTIVE projects but the HINDERS query does not, so a hindrance may name
// a project that is not among the Leaves.
AuditGraphDump build_audit_graph_dump(const database::Database& graph) {
    // Each RETURN list follows the field order of its struct, so a column and a field have to move
    // together. A node gives one row per edge: a Branch that furthers two ends appears twice.
    return {
        .branches = graph.query<AuditWire>("MATCH (pe:PersonalEnd)-[f:FURTHERS]->(be:BasalEnd) "
                                           "RETURN pe.id, pe.name, pe.desc_text, be.id, be.name, "
                                           "f.weight ORDER BY be.id, pe.name"),
        .leaf_branch = graph.query<AuditWire>(
            "MATCH (p:Project)-[f:FURTHERS]->(pe:PersonalEnd) WHERE p.status = 'ACTIVE' "
            "RETURN p.id, p.name, p.desc_text, pe.id, pe.name, f.weight ORDER BY p.name"),
        .leaf_bough = graph.query<AuditWire>(
            "MATCH (p:Project)-[f:FURTHERS]->(be:BasalEnd) WHERE p.status = 'ACTIVE' "
            "RETURN p.id, p.name, p.desc_text, be.id, be.name, f.weight ORDER BY p.name"),
        .hinders = graph.query<AuditHindrance>(
            "MATCH (a:Project)-[h:HINDERS]->(b:Project) "
            "RETURN a.id, a.name, b.id, b.name, h.weight ORDER BY h.weight DESC"),
    };
}

std::string format_audit_graph(const AuditGraphDump& dump) {
    return fmt::format("{}\n\n{}\n\n{}",
                       section("BRANCHES (PersonalEnd nodes — personal commitments and values):",
                               lists::map(dump.branches, describe_branch)),
                       section("LEAVES (Project nodes, active):", describe_leaves(dump)),
                       section("HINDERS EDGES (project crowds out project):",
                               lists::map(dump.hinders, describe_hindrance)));
}

std::string format_audit_graph_summary(const AuditGraphDump& dump) {
    std::string summary = "Branches (personal commitments → domain):";
    for (const auto& wire : dump.branches) {
        summary +=
            fmt::format("\n  \"{}\" → {}", wire.name, end_label(wire.target_id, LabelStyle::Title));
    }
    summary += "\n\nLeaves (projects → branch):";
    // Walks leaf_branch alone, so a Leaf wired only to a Bough is not named here.
    for (const auto& wire : dump.leaf_branch) {
        summary += fmt::format("\n  \"{}\" → \"{}\"", wire.name, wire.target_name);
    }
    return summary;
}

}  // namespace velmora::engine::think
