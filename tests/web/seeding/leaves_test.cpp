/*
 * Checks how leaves get attached to branches, through the leaf interview and through the batch
 * route, and when a graph counts as a vacuum. The interview walks a queue of branches that have no
 * leaf yet; the scripted model turns each answer into leaves and a signal that goes on, skips or
 * exits. What was written is read from the graph file itself, which requires stopping the service
 * first, so that check comes after the last request of a test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/provider/script.hpp"
#include "kit/web/service.hpp"

namespace velmora::web {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// Three Branches, of which only the last has a Leaf.
std::filesystem::path three_branches() {
    const auto file = kit::seeded_graph_file("Ours.db");
    // A local driver, gone before the fixture starts its service on the same file.
    const auto graph = graph_store::get_driver(file);
    kit::add_branch(graph, "B1", "Stay well", "BOUGH_VITALITY");
    kit::add_branch(graph, "B2", "Learn", "BOUGH_UNDERSTANDING");
    kit::add_branch(graph, "B3", "Serve", "BOUGH_CARE");
    kit::add_leaf(graph, "L3", "Cook for Ann", "B3");
    return file;
}

// The members depend on their order: the graph file is filled first, then the service starts, then
// a session is opened on that file.
struct LeafWriting : testing::Test {
    kit::HttpReply post(const std::string& path, Json body) const {
        // The body is taken by value, so the id goes into a copy and tests can leave it out.
        body["session_id"] = session;
        return service->post(path, body);
    }

    /// "Leaf name -> Branch id", once the service has let go of the graph.
    std::vector<std::string> wiring() {
        // No request can follow this call in a test. The query leaves out L3, which the fixture
        // put there itself.
        service->stop();
        return graph_store::get_driver(file).query<std::string>(
            "MATCH (l:Project)-[:FURTHERS]->(b:PersonalEnd) WHERE l.id <> 'L3' "
            "RETURN l.name + ' -> ' + b.id");
    }

    const std::filesystem::path file = three_branches();
    std::optional<kit::Service> service{std::in_place};
    std::string session = service->open_session({{"active_db", file.string()}});
};

TEST_F(LeafWriting, TheInterviewAsksAboutBareBranchesAndKeepsEveryLeafItHears) {
    // Of the first three leaves, one names no branch and one names B9, which does not exist; both
    // go to the branch being asked about, B1. The blank name is dropped, which leaves two written.
    service->model.on("short, conversational interview", "What do you do?")
        .in_turn("extracting concrete activities",
                 {Json{{"leaves",
                        {{{"name", "Ύπνος νωρίς"}},
                         {{"name", "Бег"}, {"branch_id", "B9"}},
                         {{"name", "  "}}}},
                       {"signal", "continue"},
                       {"response", "Good."}},
                  Json{{"leaves", {{{"name", "Read Homer"}, {"branch_id", "B1"}}}},
                       {"signal", "exit"},
                       {"response", ""}}});
    // The queue does not follow the order of the request: B1 comes first although it was named
    // last. B3 is left out because it has a leaf.
    const auto first = post("/explore/leaves/start", {{"branch_ids", {"B3", "B2", "B1"}}}).ok();
    EXPECT_EQ(first.at("current_branch"), "Stay well");
    const auto next = post("/explore/leaves/turn", {{"input", "Sleep early, and running."}}).ok();
    EXPECT_EQ(next.at("leaves_written"), 2);
    // The model's remark and the question about the next branch are joined into one response.
    EXPECT_EQ(next.at("response"), "Good. What do you do?");
    EXPECT_EQ(next.at("current_branch"), "Learn");
    // The leaf heard in the exit turn is still written, and to B1 as the model said, although the
    // interview had reached B2. The empty response gives way to the standard farewell.
    const auto exit = post("/explore/leaves/turn", {{"input", "Homer, and stop now."}}).ok();
    EXPECT_EQ(exit.at("done"), true);
    EXPECT_EQ(exit.at("response"), "Okay — we can always add more from the My Graph page.");
    // A turn after the end is answered with a plain message and still succeeds.
    EXPECT_EQ(post("/explore/leaves/turn", {{"input", "More"}}).ok().at("response"),
              "No leaf interview in progress.");
    EXPECT_THAT(wiring(),
                UnorderedElementsAre("Ύπνος νωρίς -> B1", "Бег -> B1", "Read Homer -> B1"));
}

TEST_F(LeafWriting, TheInterviewEndsWithItsQueueOrWhenAskedTo) {
    service->model.on("short, conversational interview", "What do you do?")
        .on("extracting concrete activities", Json{{"leaves", Json::array()}, {"signal", "skip"}});
    // The queue holds B2 alone, so a single skip runs it out.
    post("/explore/leaves/start", {{"branch_ids", {"B2"}}}).ok();
    EXPECT_EQ(post("/explore/leaves/turn", {{"input", "Nothing"}}).ok().at("response"),
              "That covers all your commitments.");
    post("/explore/leaves/start", {}).ok();
    // The flag ends the interview whatever the input, here an empty one, and gives the same
    // farewell as an exit signal.
    const auto forced = post("/explore/leaves/turn", {{"input", ""}, {"force_exit", true}}).ok();
    EXPECT_EQ(forced.at("response"), "Okay — we can always add more from the My Graph page.");
    // B3 has a leaf already, so the queue is empty and no interview begins.
    EXPECT_EQ(post("/explore/leaves/start", {{"branch_ids", {"B3"}}}).ok().at("response"),
              "No branches found to add activities to — you can add them directly from the My "
              "Graph page.");
}

TEST_F(LeafWriting, BranchesNewFromReflectionComeFirstButLeaveNoOtherUnasked) {
    // Goes through a whole reflection, whose review accepts the proposed node and so adds a bare
    // branch under care. Afterwards it scripts the leaf interview to hear nothing and skip.
    const auto reflect_into_a_branch = [&](const char* name) {
        service->model.on("", "Calling my sister")
            .on("GRAPH AUGMENTATION",
                kit::Answer::after_tools({{"propose_node", {{"name", name}, {"bough", "care"}}}},
                                         ""));
        post("/explore/think/start", {}).ok();
        post("/explore/think/turn", {{"input", "My sister."}}).ok();
        post("/explore/think/close", {}).ok();
        post("/explore/think/review", {{"response", "yes"}}).ok();
        service->model.on("short, conversational interview", "What do you do?")
            .on("extracting concrete activities",
                Json{{"leaves", Json::array()}, {"signal", "skip"}});
    };
    // Collects the branches in the order they are asked about. The scripted skip moves the queue
    // on at each turn, so the loop ends when the reply says done.
    const auto asked = [&](const Json& start) {
        std::vector<std::string> names{
            json::plain(post("/explore/leaves/start", start).ok().at("current_branch"))};
        while (true) {
            const auto next = post("/explore/leaves/turn", {{"input", "Nothing"}}).ok();
            if (next.at("done")) return names;
            names.push_back(json::plain(next.at("current_branch")));
        }
    };
    reflect_into_a_branch("Call my sister weekly");
    // The new branch comes ahead of the two older bare ones. Serve has a leaf and is not asked
    // about.
    EXPECT_THAT(asked(Json::object()), ElementsAre("Call my sister weekly", "Stay well", "Learn"));
    reflect_into_a_branch("Write to my brother");
    // Naming branches limits the queue to them, so not even the branch just made by reflection is
    // added.
    EXPECT_THAT(asked({{"branch_ids", {"B2"}}}), ElementsAre("Learn"));
}

TEST_F(LeafWriting, ABatchWritesAllOrNothingButCountsEachMissingBranch) {
    const auto add = [&](Json leaves) {
        return post("/explore/add_leaves", {{"leaves", std::move(leaves)}});
    };
    // One entry is no object, one has a number for a name and one has null for a description. The
    // second batch starts with a valid leaf, and the wiring below shows that it was not written
    // either.
    for (const auto* bad : {R"(["Run"])", R"([{"name": "Run", "branch_id": "B1"}, {"name": 3}])",
                            R"([{"name": "Run", "branch_id": "B1", "description": null}])"}) {
        EXPECT_EQ(add(Json::parse(bad)).status, 422) << bad;
    }
    // The spaces around B2 are trimmed, and B9 is the one error. The blank name counts neither as
    // created nor as an error, so four entries give 2 and 1.
    const auto added = add(Json::parse(R"([
        {"name": "Write the grant report!!", "branch_id": " B2 ", "description": ""},
        {"name": "write the grant report!!", "branch_id": "B3"},
        {"name": "Swim", "branch_id": "B9"},
        {"name": " ", "branch_id": "B1"}])"))
                           .ok();
    EXPECT_EQ(added, Json::parse(R"({"ok": true, "leaves_created": 2, "errors": 1})"));
    // The first two entries differ only in a capital letter and become one leaf on two branches,
    // under the later spelling.
    EXPECT_THAT(wiring(), UnorderedElementsAre("write the grant report!! -> B2",
                                               "write the grant report!! -> B3"));
    // There is one such node although leaves_created was 2: that figure counts entries, not nodes.
    // The id has underscores in place of the spaces.
    EXPECT_THAT(graph_store::get_driver(file).query<std::string>(
                    "MATCH (l:Project) WHERE l.id STARTS WITH 'LEAF_' RETURN l.id"),
                ElementsAre(testing::StartsWith("LEAF_write_the_grant_report_")));
}

TEST(Vacuum, EndsWithTheFirstBranchOrLeaf) {
    // A graph to build and the answer expected for it. The fill functions capture nothing, so they
    // convert to plain function pointers.
    struct Graph {
        const char* file;
        void (*fill)(const graph_store::KuzuDriver&);
        bool vacuum;
    };
    // The second graph has a branch without leaves and the third a leaf without a branch, so
    // either alone must be enough.
    const Graph graphs[] = {
        {"Empty.db", [](const graph_store::KuzuDriver&) {}, true},
        {"Branch.db",
         [](const graph_store::KuzuDriver& graph) { kit::add_branch(graph, "B", "Be"); }, false},
        {"Leaf.db", [](const graph_store::KuzuDriver& graph) { kit::add_leaf(graph, "L", "Do"); },
         false},
    };
    std::vector<std::filesystem::path> files;
    // Fills every file before the service starts. Paths are added in the order of graphs, so the
    // same index finds both below.
    for (const auto& each : graphs) {
        files.push_back(kit::seeded_graph_file(each.file));
        each.fill(graph_store::get_driver(files.back()));
    }
    kit::Service service;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const auto& each = graphs[k];
        const auto session = service.open_session({{"active_db", files[k].string()}});
        EXPECT_EQ(service.get("/graph/vacuum?session_id=" + session).ok(),
                  Json({{"vacuum", each.vacuum}}))
            << each.file;
    }
}

}  // namespace
}  // namespace velmora::web
