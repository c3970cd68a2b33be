#include "engine/upkeep/promotion.hpp"

#include <gmock/gmock.h>

#include "engine/manifold/proximity.hpp"
#include "engine/upkeep/forecast.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "kit/scripted_terminal.hpp"
#include "physics/ends.hpp"

namespace velmora::engine::upkeep {
namespace {

using kit::ScriptedTerminal;
using testing::HasSubstr;
using testing::Not;

/// A maxim that states its own impact on every end.
std::string maxim_of_force(double force) {
    std::string maxim;
    for (const auto id : physics::MANIFOLD_ORDER) maxim += fmt::format("{}: {} ", id, force);
    return maxim;
}

class PromotionGate : public testing::Test {
protected:
    void distil_to(std::string maxim, std::string latent_end) {
        model.on("", Json::object({{"formal_maxim", maxim}, {"latent_end", latent_end}}));
    }
    std::int64_t projects() const { return graph.count("MATCH (p:Project) RETURN count(p)"); }

    kit::ScriptedProvider model;
    graph_store::KuzuDriver graph = kit::seeded_graph();
    graph_store::ManifoldMap ends = manifold::get_manifold_map(graph);
};

TEST_F(PromotionGate, AnExploredIdeaIsWeldedOnConsent) {
    distil_to(maxim_of_force(0), "one two three four five six seven");
    ScriptedTerminal terminal{"Y", "", "a", "n"};
    const Exploration exploration{{"Person: too early", "System: aside", "Explorer: Why?"}, 2};

    EXPECT_TRUE(attempt_metabolic_promotion(terminal, graph, exploration, ends).welded);
    EXPECT_THAT(model.last_prompt(), Not(testing::ContainsRegex("too early|aside")));
    EXPECT_EQ(graph.query_one<std::string>("MATCH (p:Project) RETURN p.name + '/' + p.category"),
              "one two three four five six/Epistemic: Theoretical Inquiry");
}

TEST_F(PromotionGate, NothingIsWrittenWhenBlockedDeclinedOrCancelled) {
    const auto shown = [&](double force, ScriptedTerminal terminal) {
        EXPECT_FALSE(attempt_metabolic_promotion_direct(
            terminal, graph, {.formal_maxim = maxim_of_force(force), .topic = "Garden"}, ends));
        return terminal.output();
    };
    EXPECT_THAT(shown(-1, {}), HasSubstr("Consider refining the project scope."));
    EXPECT_THAT(shown(0, {"y", "", "c"}), HasSubstr("[PROMOTION ABORTED]"));
    EXPECT_THAT(shown(0, {"yes"}), HasSubstr("Nearest anchor: ["));
    ends = graph_store::get_manifold_map_kuzu(graph);
    EXPECT_THAT(shown(0, {"n"}), HasSubstr("HIGH COHERENCE with your manifold.\n\n  This project"));
    EXPECT_EQ(projects(), 0);
}

TEST_F(PromotionGate, GroundingAsksNothingAndMendsARepeatedTemplate) {
    distil_to("One ought to [action]", "the underlying goal");
    ScriptedTerminal terminal;
    const auto ground = [&](std::string line, std::string topic) {
        return attempt_metabolic_promotion(terminal, graph, {{line}, 8, topic, true}, ends)
            .grounding;
    };
    EXPECT_FALSE(ground("Explorer: Why?", ""));
    EXPECT_EQ(terminal.output(), "");
    EXPECT_EQ(ground("Person: trust ", "").value().epistemic_maxim, "One ought to explore: trust");
    EXPECT_EQ(ground("Person: trust ", "doubt").value().latent_end, "doubt");
}

TEST_F(PromotionGate, AMaximThatCannotBeMeasuredIsNotCoherent) {
    struct Broken : embedding::Model {
        embedding::Vector encode(std::string_view) const override {
            throw std::runtime_error("no model");
        }
    };
    distil_to("One ought to doubt", "truth");
    ScriptedTerminal terminal;
    const auto working = embedding::exchange_model(std::make_shared<Broken>());
    const auto promotion = attempt_metabolic_promotion(
        terminal, graph, {.context_buffer = {"Person: hm"}, .moral_grounding = true}, ends);
    embedding::exchange_model(working);
    EXPECT_EQ(promotion.grounding.value().ie_label, "SIGNIFICANT TENSION");
}

TEST(Forecast, IsStoredWhenEitherSummaryIsThere) {
    const auto graph = kit::seeded_graph();
    write_manifold_forecast(graph, std::nullopt, std::nullopt, "SOFT_FAIL");
    write_manifold_forecast(graph, std::nullopt,
                            PcaSummary{{{"Health", 0.8}, {"Work", 0.5}}, 0.6, 2}, "it's");

    using Row = std::tuple<std::string, std::string, std::string, std::string, int>;
    EXPECT_THAT(graph.query<Row>("MATCH (f:ManifoldForecast) RETURN f.verdict_context, "
                                 "f.bisection_risk, f.fault_line_a, f.pca_axis, f.veto_count"),
                testing::ElementsAre(Row("it's", "STABLE", "[]", R"(["Health", "Work"])", 2)));
}

}  // namespace
}  // namespace velmora::engine::upkeep
