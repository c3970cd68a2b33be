/*
 * Reads a person's active Leaves and their Branches from the graph, and renders them as two lines
 * at most. Reading and formatting are separate steps: the caller runs the queries and passes both
 * lists to `format_graph_summary`, which needs no database.
 */
#include "engine/decision/graph_summary.hpp"

#include "support/text.hpp"

namespace velmora::engine::decision {
namespace {

constexpr std::size_t DESCRIPTION_LENGTH = 60;

std::string item(const NamedNode& node) {
    const auto name = text::trim(node.name.value_or(""));
    // Trimmed before the cut, so leading blanks don't use up the 60 characters.
    const auto description =
        text::head(text::trim(node.desc_text.value_or("")), DESCRIPTION_LENGTH);
    // A description of blanks counts as none. "Garden" described as "grow food" gives "Garden
    // (grow food)"; without a description it stays "Garden".
    return description.empty() ? name : name + " (" + description + ")";
}

void add_line(std::vector<std::string>& lines, std::string_view heading,
              const std::vector<NamedNode>& nodes) {
    if (nodes.empty()) return;
    lines.push_back(std::string(heading) + text::join(nodes, "; ", item));
}

}  // namespace

std::vector<NamedNode> active_leaves_by_name(const graph_store::KuzuDriver& driver) {
    return driver.query<NamedNode>(
        "MATCH (p:Project) WHERE coalesce(p.status, 'ACTIVE') = 'ACTIVE' "
        "RETURN p.name AS name, p.desc_text AS desc_text ORDER BY p.name LIMIT 10");
}

std::vector<NamedNode> branches_by_name(const graph_store::KuzuDriver& driver) {
    return driver.query<NamedNode>(
        "MATCH (b:PersonalEnd) RETURN b.name AS name, b.desc_text AS desc_text "
        "ORDER BY b.name LIMIT 8");
}

std::string format_graph_summary(const std::vector<NamedNode>& leaves,
                                 const std::vector<NamedNode>& branches) {
    std::vector<std::string> lines;
    add_line(lines, "Active commitments (Leaves): ", leaves);
    add_line(lines, "Personal goals (Branches): ", branches);
    return text::join(lines, "\n");
}

}  // namespace velmora::engine::decision
