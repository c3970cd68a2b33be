/*
 * Runs a group assessment by calling the handlers directly, with a scripted model and a fake clock
 * in place of real waiting. Two people with the same Leaf get the same ratings, so their scores
 * must agree and only the order and the pauses remain to be observed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "web/collective/handlers.hpp"

namespace velmora::web::collective {
namespace {

using testing::ElementsAre;

TEST(AssessmentRun, PausesBetweenParticipantsOnlyAndRecordsEachAsItGoes) {
    kit::FakeClock time;
    kit::ScriptedProvider model;
    for (const auto* person : {"Bob", "Ann"}) {
        kit::add_leaf(kit::seeded_graph(std::string(person) + ".db"), "L", "Visit Mum",
                      "BOUGH_CARE");
    }
    create_project_endpoint({"Home", {"Bob", "Ann"}});
    model.on("AGENTIC OPTION ASSESSMENT",
             json::dump({{"options",
                          {{{"name", "Stay"}, {"impacts", Json::array()}},
                           {{"name", "Move"},
                            {"impacts", {{{"id", "BOUGH_CARE"}, {"severity", "DESTROY"}}}}}}}}));
    const Json options = {{{"name", "Stay"}}, {{"name", "Move"}}};

    const auto run = run_collective_assessment_endpoint(
        {}, ProjectName{{"Home"}}, {.options = options.get<std::vector<Json>>()});

    // Two participants have one gap between them, hence a single pause, with none before the first
    // or after the last.
    EXPECT_EQ(time.sleeps(), std::vector{3.0});
    EXPECT_THAT(run.participants_run, ElementsAre("Ann", "Bob"));
    const auto& move = run.matrix.at(1);
    EXPECT_GT(move.mean_comportment, 0.0);
    EXPECT_EQ(*move.personal_scores.at("Ann"), *move.personal_scores.at("Bob"));
    // Two people times two options gives four records.
    EXPECT_EQ(get_project_results(ProjectName{{"Home"}}).assessments.size(), 4u);
}

}  // namespace
}  // namespace velmora::web::collective
