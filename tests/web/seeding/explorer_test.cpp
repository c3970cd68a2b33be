/*
 * Drives the explorer through the service's HTTP routes with a scripted model, from the first
 * question to the branches in the graph. A start opens phase E1, where answers build up a
 * narrative; when it ends, the narrative is distilled into candidates and phase E2 reviews them
 * one at a time. Approved candidates are written when the review ends, not as each is approved.
 * The session holds the phase and the position in the review, so turns depend on those before them
 * and a new start begins again.
 */
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/collective/deliberation.hpp"
#include "engine/collective/gate.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"
#include "support/lists.hpp"

namespace velmora::web {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// The order matters, since tests expect these by position. The last hangs on a root instead of a
// bough and is reported as "Root Freedom".
constexpr auto FOUR_CANDIDATES = R"([
    {"name": "Tending my mother", "description": "Visits every Sunday.",
     "basal_connections": ["BOUGH_CARE"]},
    {"name": "Keeping fit", "description": "Running before work.",
     "basal_connections": ["BOUGH_VITALITY"]},
    {"name": "Playing violin", "description": "Quartets with friends.",
     "basal_connections": ["BOUGH_AESTHETICS"]},
    {"name": "Standing free", "description": "Deciding for myself.",
     "basal_connections": ["ROOT_FREEDOM"]}])";

struct Explorer : testing::Test {
    Explorer() {
        // The two CALL A replies are used up in order, one for each refinement. They name the
        // second and third candidates, so a test has to refine those two in that order.
        service.model.on("NARRATIVE ELICITATION", "And then?")
            .on("E2 SEED DISTILLATION", FOUR_CANDIDATES)
            .in_turn("CALL A", {R"({"move": "PROPOSE", "refined_name": "Keeping strong"})",
                                R"({"move": "PROPOSE", "refined_name": "Playing in quartets"})"})
            .on("CALL B", "Like this?");
    }

    Json start(int depth_level = 2) const {
        return service
            .post("/explore/start", {{"session_id", session}, {"depth_level", depth_level}})
            .ok();
    }

    kit::HttpReply turn(std::string_view input) const {
        return service.post("/explore/turn", {{"session_id", session}, {"input", input}});
    }

    Json say(std::string_view input) const { return turn(input).ok(); }

    kit::Service service;
    // Must stay below service, because members are initialised in the order of declaration and
    // this one calls it.
    std::string session = service.open_session();
};

// Keeps the order of the entries, which the ElementsAre checks rely on.
std::vector<std::string> column(const Json& entries, std::string_view key) {
    return lists::map(entries,
                      [&](const Json& entry) { return json::field(entry, key).text_or(); });
}

TEST_F(Explorer, TheInterviewEndsAtItsDepthOrWhenThePersonOrTheModelSaysSo) {
    struct Depth {
        int level;
        int answers;
    };
    // Levels above 3 get no longer interview than 3 does: level 7 also ends at the tenth answer.
    for (const auto [level, answers] : {Depth{1, 7}, Depth{2, 8}, Depth{3, 10}, Depth{7, 10}}) {
        EXPECT_EQ(start(level).at("explore_phase"), "E1");
        // At level 1, six turns stay in E1 and the seventh moves on. In this phase "exit" counts
        // as one more answer and does not end anything.
        for (int n = 1; n < answers; ++n) {
            ASSERT_EQ(say("exit").at("explore_phase"), "E1") << level << " " << n;
        }
        const auto last = say("More.");
        EXPECT_EQ(last.at("explore_phase"), "E2") << level;
        // The model's reply to the last answer is still shown, ahead of the notice about the
        // candidates.
        EXPECT_THAT(json::plain(last.at("response")),
                    StartsWith("And then?\n\nNarrative collected — 4 candidate end(s)"));
    }

    start();
    // The marker ends the interview at the first answer, well before the depth would, and is cut
    // from the reply that the person sees.
    service.model.on("NARRATIVE ELICITATION", "Thank you.[NARRATIVE_COMPLETE]");
    EXPECT_THAT(json::plain(say("I care for my mother.").at("response")),
                StartsWith("Thank you.\n\n"));
    start();
    // The command is recognised despite its spaces and capitals. Unlike an answer it gets no reply
    // from the model, so the notice comes first.
    const auto ready = say(" READY ");
    EXPECT_THAT(json::plain(ready.at("response")), StartsWith("Narrative collected"));
    EXPECT_EQ(ready.at("e2_total"), 4);
    EXPECT_EQ(ready.at("e2_candidate").at("name"), "Tending my mother");
    start();
    // Said during E1, "done" drops the session with nothing to write, and the next turn finds no
    // explorer running.
    EXPECT_EQ(say("done").at("response"), "Explorer session ended. Nothing written to graph.");
    EXPECT_EQ(say("hello").at("response"), "Not in Explorer mode. Call POST /explore/start first.");
}

TEST_F(Explorer, ApprovedBranchesReachTheGraphWithTheirBoughs) {
    start();
    say("ready");
    EXPECT_EQ(say("y").at("response"), "Approved. Moving to next candidate.");
    // With one approval so far, the phrase is taken as a remark on the second candidate. It is
    // refined to "Keeping strong" and the index stays at 1.
    EXPECT_EQ(say("approve all").at("e2_idx"), 1) << "fewer than two approvals refine";
    // Approves the refined candidate. This is the second approval, so "approve all" works from
    // here on and the tip says so.
    const auto second = say("yes");
    EXPECT_EQ(second.at("response"), "Approved. Moving to next candidate. (Tip: type 'approve all' "
                                     "to accept all remaining candidates.)");
    // Text that is no command refines the candidate at hand, here the third, without moving on.
    const auto refined = say("It is more about standing on my own.");
    EXPECT_EQ(refined.at("response"), "Like this?");
    EXPECT_EQ(refined.at("e2_idx"), 2);
    // Accepts the refined third candidate and the untouched fourth, which makes four with the two
    // approved before.
    const auto done = say("approve all");
    EXPECT_EQ(done.at("explore_phase"), "DONE");
    EXPECT_EQ(done.at("nodes_written"), 4);
    EXPECT_EQ(done.at("response"), "4 motivation(s) added to your graph.");
    // Refinement changed the names of the second and third candidates but left their boughs as
    // distilled.
    EXPECT_THAT(column(done.at("branch_details"), "bough"),
                ElementsAre("Care", "Vitality", "Aesthetics", "Root Freedom"));
    EXPECT_THAT(
        column(done.at("branch_details"), "name"),
        ElementsAre("Tending my mother", "Keeping strong", "Playing in quartets", "Standing free"));

    // Reads the branches back by another route, so that the count does not rest on the explorer's
    // own report.
    const auto tree = service.get("/nodes/list?session_id=" + session).ok();
    EXPECT_EQ(tree.at("branches").size(), 4U);
}

TEST_F(Explorer, SaysWhichApprovedBranchesTheGraphHeldAlready) {
    // Each round distils the same four candidates, so the second round offers a branch that the
    // first has written. Here "done" comes in E2 and writes the one approval, leaving the other
    // three out.
    const auto approve_the_first = [&] {
        start();
        say("ready");
        say("y");
        return say("done");
    };
    EXPECT_EQ(approve_the_first().at("response"), "1 motivation(s) added to your graph.");
    const auto again = approve_the_first();
    EXPECT_EQ(again.at("response"),
              "0 motivation(s) added to your graph. Already in it, so not added again: "
              "“Tending my mother”.");
    EXPECT_EQ(again.at("nodes_written"), 0);
}

TEST_F(Explorer, AFailedDistillationKeepsTheNarrativeForAnotherTry) {
    start();
    say("My mother needs me.");
    service.model.fail_on("E2 SEED DISTILLATION");
    // The failure is reported in an ordinary successful reply, and the phase stays E1 so that
    // "ready" can be said again.
    const auto failed = say("ready");
    EXPECT_EQ(failed.at("explore_phase"), "E1");
    EXPECT_THAT(json::plain(failed.at("response")), HasSubstr("The distillation failed"));

    service.model.on("E2 SEED DISTILLATION", FOUR_CANDIDATES);
    EXPECT_EQ(say("ready").at("explore_phase"), "E2");
    // The answer given before the failure must be in the prompt of the second try.
    EXPECT_THAT(service.model.last_prompt("E2 SEED DISTILLATION"),
                HasSubstr("My mother needs me."));
}

TEST(ExplorerOnALockedGraph, KeepsTheReviewForWhenTheLockIsGone) {
    const auto file = kit::seeded_graph_file("Org.db");
    {
        namespace collective = engine::collective;
        const auto graph = graph_store::get_driver(file);
        // The cutoff is reckoned from this earlier time, so it has already passed once the block
        // ends and the real clock is back. The block also lets go of the graph before the service
        // opens it.
        const kit::FakeClock long_ago;
        const auto context = collective::create_deliberation_context(graph, "Move?");
        collective::set_deliberation_cutoff(graph, context,
                                            clock::now_ms() + collective::MIN_NOTICE_MS)
            .or_throw();
    }
    kit::Service service;
    service.model.on("STAKEHOLDER NARRATIVE", "Tell me more.")
        .on("E2 SEED DISTILLATION", FOUR_CANDIDATES);
    const auto session = service.open_session({{"velmora_mode", "organization"},
                                               {"contributor_tag", "Ann"},
                                               {"active_db", file.string()}});
    const auto turn = [&](std::string_view input) {
        return service.post("/explore/turn", {{"session_id", session}, {"input", input}});
    };
    service.post("/explore/start", {{"session_id", session}}).ok();
    turn("ready").ok();
    turn("y").ok();
    // In E2 both words end the review and would write the approved candidate, so both meet the
    // lock.
    for (const auto* stop : {"done", "exit"}) {
        const auto locked = turn(stop);
        EXPECT_EQ(locked.status, 423);
        EXPECT_EQ(locked.detail(), "Graph is locked pending assessment reveal.");
    }
    // The index goes from 1 to 2, so neither refusal closed the review or moved it.
    EXPECT_EQ(turn("skip").ok().at("e2_idx"), 2) << "the review is still open";
    // The service has to let go of the graph before the test opens the file itself.
    service.stop();
    EXPECT_EQ(graph_store::get_driver(file).count("MATCH (b:PersonalEnd) RETURN count(b)"), 0);
}

}  // namespace
}  // namespace velmora::web
