/*
 * Runs a ratified law past a scripted model to find the projects it conflicts with, then applies a
 * decision to one of them. The fixture seeds two leaves and ratifies a law from one manifold
 * point, so the tests differ only in the model's answers and the decision sent. Results are
 * checked by querying the graph as well as by return value, because a decision must also leave the
 * right nodes and edges behind.
 */
#include "engine/collective/laws.hpp"

#include <gmock/gmock.h>

#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/layout.hpp"

namespace velmora::engine::collective {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

class Laws : public testing::Test {
protected:
    // The 300 characters exceed what the prompt keeps, and each takes two bytes in UTF-8, so a cut
    // by bytes would show. L2 is blocked and must never be listed.
    Laws() {
        kit::add_leaf(graph, "L1", "Night shifts", "BOUGH_MASTERY",
                      {{"contributor", "ada"},
                       {"attributed_by", "ada"},
                       {"desc_text", text::repeat("é", 300)}});
        kit::add_leaf(graph, "L2", "Retired", "", {{"status", "BLOCKED"}});
        graph_store::upsert_node(graph, "ManifoldPoint", "MP", {{"verdict", "COEXISTS"}});
        law = create_ratified_law(graph, {"No night work", "bo", "", "MP"});
    }

    // Both halves are needed: a decision can change the project's status, add a CONSTRAINS edge,
    // or do both.
    bool untouched() const {
        return graph.exists("MATCH (p:Project {id: 'L1', status: 'ACTIVE'}) RETURN p.id") &&
               graph.count("MATCH ()-[c:CONSTRAINS]->() RETURN count(*)") == 0;
    }

    const graph_store::KuzuDriver graph = kit::seeded_graph("shared.db");
    kit::ScriptedProvider model;
    std::string law;
};

TEST_F(Laws, ALawFlagsAProjectAndATransformReplacesIt) {
    EXPECT_THAT(law, MatchesRegex("LAW_[0-9A-F]{16}"));
    EXPECT_TRUE(graph.exists("MATCH (l:RatifiedLaw), (mp:ManifoldPoint {is_ratified: true}) "
                             "WHERE l.ratified_at = mp.ratified_at RETURN l.id"));

    // Only L1 survives: L2 is blocked and 7 is no object. Name and contributor come from the
    // graph, since the model returned neither.
    model.on("No night work", R"([{"node_id": "L1", "reason": "Nights."}, {"node_id": "L2"}, 7])");
    EXPECT_EQ(json::dump(json::encode(*run_law_cascade(graph, law))),
              R"([{"node_id": "L1", "node_type": "Project", "name": "Night shifts", )"
              R"("contributor": "ada", "reason": "Nights."}])");
    EXPECT_THAT(model.last_prompt(), HasSubstr(":\n[L1] Night shifts — " + text::repeat("é", 120) +
                                               " (contributor: ada)\n\n"));

    // The leading space and capital show that the decision is trimmed and matched without regard
    // to case.
    const auto outcome = apply_cascade_decision(
        graph, {"L1", " Transform", law, "Day shifts", "", {"BOUGH_CARE", "NO_SUCH_END"}});
    // Walks from the law through the blocked original to its replacement, which inherits the
    // contributor and attribution that the request doesn't carry.
    EXPECT_EQ(graph.query_one<std::string>(
                  "MATCH (:RatifiedLaw {id: $law})-[:CONSTRAINS]->(:Project {status: 'BLOCKED'})"
                  "<-[:DERIVED_FROM {law_id: $law}]-(p:Project {status: 'ACTIVE', "
                  "desc_text: 'Day shifts', contributor: 'ada', attributed_by: 'ada'})"
                  "-[:FURTHERS]->(:BasalEnd {id: 'BOUGH_CARE'}) RETURN p.id",
                  {{"law", law}}),
              outcome->new_node_id.value());
}

TEST_F(Laws, OnlyAListFromTheModelIsAResult) {
    // An empty array means no conflicts, while failure, prose, a lone object or a truncated array
    // means no answer; callers must be able to tell these apart.
    for (const kit::Answer& answer : {kit::Answer::failure(),
                                      {"None."},
                                      {R"({"node_id": "L1"})"},
                                      {R"([{"node_id": "L1", "reason": "cut sh)"}}) {
        model.on("", answer);
        EXPECT_FALSE(run_law_cascade(graph, law)) << answer.text;
    }
    model.on("", "[]");
    EXPECT_TRUE(run_law_cascade(graph, law)->empty());
}

TEST_F(Laws, NeitherARefusalNorAKeepWrites) {
    // MP exists, but under another label, so it is refused like a missing id.
    const std::pair<CascadeDecision, std::string> refusals[] = {
        {{"L1", "Delete", law}, "Unknown decision 'delete'"},
        {{"MP", "retire", law}, "Node 'MP' not found as Project"},
        {{"L1", "transform", law}, "transform_name is required for TRANSFORM decision"},
    };
    for (const auto& [request, message] : refusals) {
        EXPECT_EQ(apply_cascade_decision(graph, request).error().message, message);
    }
    EXPECT_TRUE(apply_cascade_decision(graph, {"L1", "keep", law}));
    EXPECT_TRUE(untouched());
    // The retire is the control: it proves that untouched() can turn false.
    EXPECT_TRUE(apply_cascade_decision(graph, {"L1", "RETIRE", law}));
    EXPECT_FALSE(untouched());
}

TEST_F(Laws, ATransformThatFailsLeavesTheProjectAsItWas) {
    // Without this table the link from replacement to original can't be stored, so whatever the
    // transform wrote before failing must be undone.
    graph.define("DROP TABLE DERIVED_FROM");
    EXPECT_THROW((void)apply_cascade_decision(graph, {"L1", "transform", law, "Day shifts"}),
                 database::Error);
    EXPECT_TRUE(untouched());
}

}  // namespace
}  // namespace velmora::engine::collective
