/*
 * Assesses options for one participant against their own graph and a scripted model, then checks
 * the result after a round trip through the encoded artifact.
 */
#include "engine/collective/local_assessment.hpp"

#include <gmock/gmock.h>

#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::collective {
namespace {

TEST(LocalAssessment, SealsTheParticipantsPathsAndRatingsOrNothing) {
    kit::ScriptedProvider model;
    const auto graph = kit::seeded_graph();
    kit::add_leaf(graph, "L1", "Visit Mum", "BOUGH_CARE");
    const auto assess = [&] {
        return run_local_collective_assessment({{"Move", "Abroad"}}, graph, "Lease ends.", "Ann");
    };
    // No answer is scripted yet, so the assessment must throw instead of returning an artifact
    // without ratings.
    EXPECT_THROW(assess(), std::runtime_error);

    model.on("AGENTIC OPTION ASSESSMENT", R"({"options": [{"name": "Move", "impacts": [
        {"id": "BOUGH_CARE", "severity": "DESTROY"}]}]})");
    // The path and its weight of 1.0 come from the graph, the severity from the model; both must
    // survive encoding.
    const Json artifact = decode_collective_artifact(encode_collective_artifact(assess())).value();
    EXPECT_EQ(json::dump(artifact.at("furthers")), R"({"Visit Mum": {"BOUGH_CARE": 1.0}})");
    const auto& option = artifact.at("options").at(0);
    EXPECT_EQ(option.at("name"), "Move");
    EXPECT_EQ(option.at("impact_list").at(0).at("severity"), "DESTROY");
}

}  // namespace
}  // namespace velmora::engine::collective
