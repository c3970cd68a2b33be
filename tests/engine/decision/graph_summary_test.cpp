#include <string>

#include <gtest/gtest.h>

#include "engine/decision/graph_summary.hpp"
#include "kit/graph/graph.hpp"

namespace velmora::engine::decision {
namespace {

std::string summary_of(const graph_store::KuzuDriver& graph) {
    return format_graph_summary(active_leaves_by_name(graph), branches_by_name(graph));
}

TEST(GraphSummary, ListsTheFirstActiveLeavesAndBranchesByName) {
    const auto graph = kit::seeded_graph();
    EXPECT_EQ(summary_of(graph), "");

    const std::string long_text(75, 'x');
    kit::add_leaf(graph, "L_LONG", "Cook", "", {{"desc_text", "  " + long_text + " "}});
    kit::add_leaf(graph, "L_BLANK", "Bake", "", {{"desc_text", "   "}});
    kit::add_leaf(graph, "L_NULL", " Dance ", "", {{"status", std::nullopt}});
    kit::add_leaf(graph, "L_NAMELESS", "", "", {{"desc_text", "unnamed"}});
    kit::add_leaf(graph, "L_DONE", "Archery", "", {{"status", "COMPLETED"}});
    for (char letter = 'p'; letter <= 'w'; ++letter) {
        kit::add_leaf(graph, std::string("L_") + letter, std::string(1, letter));
        kit::add_branch(graph, std::string("B_") + letter, std::string(1, letter));
    }
    kit::add_branch(graph, "B_z", "z", "", {{"desc_text", "é"}});

    EXPECT_EQ(summary_of(graph), "Active commitments (Leaves):  (unnamed); Dance; Bake; Cook (" +
                                     std::string(60, 'x') +
                                     "); p; q; r; s; t; u\n"
                                     "Personal goals (Branches): p; q; r; s; t; u; v; w");
}

}  // namespace
}  // namespace velmora::engine::decision
