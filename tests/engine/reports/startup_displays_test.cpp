/*
 * Checks what the program prints when it starts: the audit of the graph, the list of newly
 * completed ends, and the provider in use. Each display writes to a scripted terminal whose output
 * is compared as text, column widths included. Showing the victories also changes the graph, so
 * the order of calls matters there.
 */
#include "engine/reports/startup_displays.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "kit/scripted_terminal.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine::reports {
namespace {

using namespace testing;

// Takes any display that accepts a graph and a terminal. The terminal is new on each call, so the
// text holds nothing from an earlier display.
std::string shown_by(auto display, const graph_store::KuzuDriver& graph) {
    kit::ScriptedTerminal terminal;
    display(graph, terminal);
    return terminal.output();
}

TEST(StartUp, TheAuditListsLeavesAndCallsNoUnreadGraphSafe) {
    const auto graph = kit::seeded_graph();
    kit::add_leaf(graph, "Lé", "Run");
    graph_store::upsert_node(graph, "BasalEnd", "ROOT_REASON",
                             {{"structural_weight", 0.0}, {"weight", -0.5}});
    EXPECT_THAT(
        shown_by(run_teleological_audit, graph),
        AllOf(HasSubstr("Project      | Lé                   | 0     | 0      | 1.0000     | +0.5"),
              HasSubstr("ROOT_REASON          | 0     | 0      | 1.0000     | -0.5000\n---"),
              HasSubstr(" 1 Projects | 0 Active Insights\n TOTAL FRICTION: 0 | STRUCTURAL STRAIN: "
                        "0.0000\n[SAFE]")));
    database::remove_database(graph.path());
    // Zero friction from a graph that could not be read must not pass for a good result.
    EXPECT_THAT(shown_by(run_teleological_audit, graph),
                AllOf(StartsWith("\n[CRITICAL AUDIT ERROR]: "), Not(HasSubstr("[SAFE]"))));
}

TEST(StartUp, EachVictoryIsCelebratedOnce) {
    const auto graph = kit::seeded_graph();
    const auto complete = [&](std::string_view id, std::string_view name, std::int64_t at) {
        kit::add_leaf(graph, id, name, "",
                      {{"status", "COMPLETED"}, {"seen", false}, {"completed_at", at}});
    };
    complete("L1", "", 0);
    complete("L2", text::repeat("é", 36), kit::FakeClock::START_MS);
    kit::add_leaf(graph, "L3", "Still going", "", {{"seen", false}});
    // The newest end comes first, and the one completed at 0 has no date. Both rows are 52 wide
    // inside the frame: 5 for the mark, then 36 + 11 with a date, or 11 + 36 without. L3 is unseen
    // but not completed, so it is absent.
    EXPECT_THAT(text::lines(shown_by(display_victories, graph)),
                ElementsAre("", _, "║    VICTORIES  — ends achieved since last session   ║", _,
                            "║  ✓  " + text::repeat("é", 36) + "   Mar 2025║",
                            "║  ✓  Unnamed end" + text::repeat(" ", 36) + "║", _, ""));
    // The first display marks the ends as seen in the graph, which is why the same call now prints
    // nothing.
    EXPECT_EQ(shown_by(display_victories, graph), "");
}

TEST(StartUp, TheProviderIsNamedWithItsRoad) {
    kit::ScriptedTerminal terminal;
    print_startup_sanity_check(terminal);
    settings::install({.deployer_provider = "claude"});
    print_startup_sanity_check(terminal);
    settings::install({.deployer_provider = "openai", .openai_model = "gpt-of-the-settings"});
    print_startup_sanity_check(terminal);
    // All three checks went to one terminal. For claude no model was set, so a default appears;
    // for openai the name comes from the settings.
    EXPECT_THAT(terminal.output(),
                AllOf(HasSubstr("MODEL: gemini-2.5-pro\n  ROUTING MODE: Vertex AI (Google Cloud "
                                "paid tier)\n"),
                      HasSubstr("PROVIDER: claude\n  MODEL: claude-opus-5\n"
                                "  ROUTING MODE: Claude-native (REST API)\n"),
                      EndsWith("PROVIDER: openai\n  MODEL: gpt-of-the-settings\n"
                               "  ROUTING MODE: OpenAI-native (REST API)\n")));
}

}  // namespace
}  // namespace velmora::engine::reports
