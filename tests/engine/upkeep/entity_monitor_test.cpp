#include "engine/upkeep/entity_monitor.hpp"

#include <gmock/gmock.h>

#include "engine/upkeep/entity_wiring.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "kit/scripted_terminal.hpp"

namespace velmora::engine::upkeep {
namespace {

using kit::ScriptedTerminal;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class EntityMonitor : public testing::Test {
protected:
    EntityMonitor() { kit::add_leaf(graph, "L1", "Tomato garden"); }

    /// As in a fresh run of the program; gives what the person saw.
    std::string monitor(std::string_view entities, ScriptedTerminal terminal) {
        model.on("Analyze this message",
                 fmt::format("```json\n{{\"entities\": [{}]}}\n```", entities));
        auto suppressed = load_suppressed_entities();
        run_entity_monitor(terminal, "They are all against me.", graph, suppressed, "ann");
        return terminal.output();
    }

    std::vector<std::tuple<std::string, std::string, double>> edges() const {
        return graph.query<std::tuple<std::string, std::string, double>>(
            "MATCH (a)-[h:HINDERS]->(b) RETURN a.id, b.id, h.weight ORDER BY b.id");
    }

    kit::FakeClock clock;
    kit::ConsoleCapture console;
    kit::ScriptedProvider model;
    graph_store::KuzuDriver graph = kit::seeded_graph();
};

TEST_F(EntityMonitor, NeverOutlastsARestartAndAnotherRunsSave) {
    kit::write_file(suppression_file(), R"(["cut o)");
    EXPECT_THAT(monitor(R"({"name": " Café Corp "})", {"NEVER"}),
                HasSubstr("Add as a threat node?"));
    save_suppressed_entities({"the bank"});

    EXPECT_EQ(kit::read_file(suppression_file()), R"(["caf\u00e9 corp", "the bank"])");
    EXPECT_EQ(monitor(R"({"name": "CAFÉ CORP"}, {"name": "TOM"}, {"name": 3}, "x")", {"y"}), "");
}

TEST_F(EntityMonitor, AnActorIsRenamedWiredAndLaterReweighed) {
    model.in_turn("is a person in", {R"({"hinders": [" care ", "tomato GARDEN"], "weight": "0.7"})",
                                     R"({"hinders": ["Bough: Care"]})"});
    monitor(R"({"name": "Mum", "type": "ACTOR"})", {"e", "my mother"});
    EXPECT_THAT(console.text(), HasSubstr("'my mother' (Entity) → HINDERS "
                                          "['Bough: Care', 'Tomato garden'] (weight 0.70)"));

    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(wire_threat_to_graph({"my mother", "ACTOR"}, graph));
    EXPECT_THAT(edges(), ElementsAre(std::tuple("ACTOR_MY_MOTHER_1741356309", "BOUGH_CARE", 0.5),
                                     std::tuple("ACTOR_MY_MOTHER_1741356309", "L1", 0.7)));
    EXPECT_EQ(graph.query_one<std::string>("MATCH (e:Entity) RETURN e.contributor"), "ann");
}

TEST_F(EntityMonitor, AThreatIsWrittenOnlyWithAnEdgeThatItMayHave) {
    const std::pair<kit::Answer, std::string> refused[]{
        {R"({"hinders": ["Care"]})", "Could not resolve target IDs for ['Care']."},
        {R"({"hinders": []})", "Vertex found no targets for 'drought'"},
        {R"({"hinders": ["Tomato garden"], "weight": "nan"})", "Wiring call failed: "},
        {R"({"hinders": "Tomato garden"})", "Wiring call failed: "},
        {kit::Answer::failure(), "Wiring call failed: "},
    };
    for (const auto& [answer, line] : refused) {
        const kit::ConsoleCapture said;
        model.on("Entity type: CONDITION", answer);
        EXPECT_FALSE(wire_threat_to_graph({"drought", "CONDITION"}, graph));
        EXPECT_THAT(said.text(), HasSubstr(line));
    }
    EXPECT_FALSE(entity_in_graph("drought", graph));

    model.on("Entity type: CONDITION", R"({"hinders": ["Care", "Tomato garden"], "weight": 1.4})");
    EXPECT_TRUE(wire_threat_to_graph({"drought", "CONDITION"}, graph));
    EXPECT_THAT(console.text(), HasSubstr("(Threat) → HINDERS ['Tomato garden'] (weight 1.40)"));
    EXPECT_THAT(edges(), ElementsAre(std::tuple("THREAT_DROUGHT_1741356309", "L1", 1.4)));
}

TEST_F(EntityMonitor, NeitherAnInterruptNorABrokenGraphEndsTheDialogue) {
    const auto three = R"({"name": "Acme"}, {"name": "Bolt"}, {"name": "Crux"})";
    EXPECT_THAT(monitor(three, {ScriptedTerminal::CTRL_C, "e", ScriptedTerminal::CTRL_C}),
                testing::AllOf(HasSubstr("'Crux' came up"), Not(HasSubstr("Consulting"))));

    database::remove_database(graph.path());
    EXPECT_EQ(monitor(three, {"y"}), "");
    EXPECT_THAT(console.text(), HasSubstr("\n[ENTITY MONITOR]: "));
}

}  // namespace
}  // namespace velmora::engine::upkeep
