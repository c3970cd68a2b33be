/*
 * Drives the explorer through a whole session: start, answers until the interview closes,
 * distillation, a review of each candidate, and the write to the graph. The explorer holds the
 * phase, the transcript and the approvals between calls, so each step depends on the ones before
 * it. Rules for the browser and for the terminal differ in length and in what stopping means.
 * Failures in distillation or writing must leave enough behind for another try.
 */
#include "engine/seeding/explorer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::seeding {
namespace {

using testing::HasSubstr;
using testing::Pair;
using Move = ReviewStep::Move;
using Outcome = InterviewStep::Outcome;

// Four candidates with four different boughs, because distillation keeps only one for each bough.
// CALL A always proposes the same new name, so a refined candidate can be recognised by it.
struct Exploration : testing::Test {
    Exploration() {
        model.on("NARRATIVE ELICITATION", "And then?")
            .on("E2 SEED DISTILLATION", R"([
                {"name": "Tending my mother", "basal_connections": ["BOUGH_CARE"]},
                {"name": "Keeping fit", "basal_connections": ["BOUGH_VITALITY"]},
                {"name": "Playing violin", "basal_connections": ["BOUGH_AESTHETICS"]},
                {"name": "Learning Greek", "basal_connections": ["BOUGH_UNDERSTANDING"]}])")
            .on("CALL A", R"({"move": "PROPOSE", "refined_name": "Staying strong"})")
            .on("CALL B", "Like this?");
    }

    // "Ready" closes the interview whatever its case and the spaces around it. Distilling comes
    // next, since only that opens the review.
    void open_review(const ExplorerRules& rules) {
        explorer.start(graph, rules);
        explorer.answer(" Ready ");
        ASSERT_EQ(*explorer.distil(), 4U);
    }

    const graph_store::KuzuDriver graph = kit::seeded_graph();
    kit::ScriptedProvider model;
    Explorer explorer;
};

TEST_F(Exploration, EndsInWiredBranchesAndAddsNoneASecondTime) {
    const auto explore = [&] {
        // The two replies are used in order. The marker in the second one closes the interview and
        // is removed before the user sees the text.
        model.in_turn("NARRATIVE ELICITATION", {"Hello?", "Thanks.\n[NARRATIVE_COMPLETE]"});
        EXPECT_EQ(explorer.start(graph, web_rules(2)), "Hello?");
        const auto closing = explorer.answer("Upaya, and my mother.");
        EXPECT_EQ(closing.outcome, Outcome::Collected);
        EXPECT_EQ(closing.reply, "Thanks.");
        EXPECT_EQ(*explorer.distil(), 4U);

        EXPECT_FALSE(explorer.review("Y").unlocked_approve_all);
        // Not yet unlocked after one approval, so the words are taken as a remark on the second
        // candidate, which is then refined to "Staying strong" and stays up for review.
        EXPECT_EQ(explorer.review("approve all").move, Move::Refined);
        // The second approval unlocks it. With the violin skipped, "approve all" now covers the
        // one candidate left, which makes three to write.
        EXPECT_TRUE(explorer.review("approve").unlocked_approve_all);
        EXPECT_EQ(explorer.review("skip").skipped_name, "Playing violin");
        EXPECT_TRUE(explorer.review("approve all").finished);
        return explorer.write(graph).value();
    };

    EXPECT_EQ(explore().nodes_created, 3);
    EXPECT_EQ(explorer.phase(), ExplorerPhase::Done);
    EXPECT_TRUE(model.calls("DISTILLATION").back().json_mode);
    // The same talk over the same graph creates nothing new: all three are recognised as already
    // there.
    EXPECT_EQ(explore().skipped_duplicates, 3);
    const auto wiring = graph.query<std::pair<std::string, std::string>>(
        "MATCH (b:PersonalEnd)-[:FURTHERS]->(e:BasalEnd) RETURN b.name, e.id");
    // The refined branch keeps the bough of the candidate it came from, though the refinement
    // named none.
    EXPECT_THAT(wiring,
                testing::UnorderedElementsAre(Pair("Tending my mother", "BOUGH_CARE"),
                                              Pair("Staying strong", "BOUGH_VITALITY"),
                                              Pair("Learning Greek", "BOUGH_UNDERSTANDING")));
}

TEST_F(Exploration, TheLimitClosesTheInterview) {
    // The number beside each rule set is how many answers it takes before the interview closes by
    // itself. The same depth gives the terminal one more than the browser: 8 against 7.
    const std::pair<ExplorerRules, int> cases[] = {
        {terminal_rules("1"), 8}, {terminal_rules(""), 14}, {web_rules(1), 7}, {web_rules(0), 10}};
    // The explorer is reused, so each start has to reset the count of answers. A plain "exit" is
    // an ordinary answer here, or the loop would end at once.
    for (const auto& [rules, answers] : cases) {
        explorer.start(graph, rules);
        while (explorer.answer("exit").outcome == Outcome::Continues) continue;
        EXPECT_EQ(explorer.answers_given(), answers);
        EXPECT_THAT(model.last_prompt(), HasSubstr(fmt::format("DEPTH: Turn {}.", answers)));
    }
}

TEST_F(Exploration, OnlyTheBrowserAsksAboutTheOrganisationButBothAttribute) {
    explorer.start(graph, web_rules(2), Track::Organization, "Ann");
    EXPECT_THAT(model.last_prompt(), HasSubstr("STAGE 1"));
    explorer.start(graph, terminal_rules("2"), Track::Organization, "Ann");
    // Same track and contributor as above, but under terminal rules the interview prompt is the
    // general one.
    EXPECT_THAT(model.last_prompt(), HasSubstr("SOCRATIC EXPLORER"));

    explorer.answer("ready");
    ASSERT_TRUE(explorer.distil());
    // Distillation does follow the organisation track, even in the terminal.
    EXPECT_THAT(model.last_prompt(), HasSubstr("SECOND EXTRACTION TIER"));
    for (const auto* word : {"y", "skip", "skip", "skip"}) explorer.review(word);
    explorer.write(graph);
    // One candidate was approved and three were skipped, so exactly one branch carries the
    // contributor's name.
    EXPECT_EQ(graph.count("MATCH (b:PersonalEnd {attributed_by: 'Ann'}) RETURN count(b)"), 1);
}

TEST_F(Exploration, StoppingTheReviewKeepsApprovalsOnlyInTheBrowser) {
    open_review(terminal_rules("1"));
    explorer.review("y");
    // In the terminal, stopping gives up the approval just made.
    EXPECT_EQ(explorer.review("done").move, Move::Left);
    EXPECT_EQ(explorer.phase(), ExplorerPhase::Done);

    open_review(web_rules(1));
    // Leaving without an approval has nothing to keep, so the browser treats it as leaving too.
    EXPECT_EQ(explorer.review("/exit").move, Move::Left);

    open_review(web_rules(1));
    explorer.review("y");
    // With one approval made, stopping counts as finishing the review, and that one candidate can
    // still be written.
    EXPECT_TRUE(explorer.review("done").finished);
    EXPECT_EQ(explorer.write(graph).value().nodes_created, 1);
}

TEST_F(Exploration, AWriteThatFailsCanBeTriedAgain) {
    open_review(web_rules(1));
    // Two approvals unlock the third word, which also works without its space and takes the
    // remaining two candidates.
    for (const auto* word : {"y", "y", "approveall"}) explorer.review(word);
    // A second graph, removed at once, makes the write throw while the fixture's own graph stays
    // usable.
    const auto lost = kit::seeded_graph("lost.db");
    database::remove_database(lost.path());
    EXPECT_THROW(explorer.write(lost), database::Error);

    // The failed write kept the finished review with its four approvals, so a further word changes
    // nothing and the next write can succeed.
    EXPECT_TRUE(explorer.review("y").finished);
    EXPECT_EQ(explorer.write(graph).value().nodes_created, 4);
}

TEST_F(Exploration, AFailedDistillationKeepsTheInterviewForAnotherTry) {
    explorer.start(graph, web_rules(2));
    explorer.answer("My mother needs me.");
    model.fail_on("DISTILLATION");
    ASSERT_FALSE(explorer.distil());
    // The phase goes back to the interview with its one answer intact, so the user can go on
    // talking or ask again.
    EXPECT_EQ(explorer.phase(), ExplorerPhase::Interview);
    EXPECT_EQ(explorer.answers_given(), 1);

    // Scripting the same prompt again replaces the failure. The candidate has no end, and still
    // reaches the review.
    model.on("DISTILLATION", R"([{"name": "Tending my mother"}])");
    EXPECT_EQ(explorer.answer("ready").outcome, Outcome::Collected);
    EXPECT_EQ(*explorer.distil(), 1U);
    EXPECT_EQ(explorer.phase(), ExplorerPhase::Review);
}

TEST_F(Exploration, EndsWithoutAReviewWhenStoppedOrNothingIsDistilled) {
    explorer.start(graph, web_rules(1));
    EXPECT_EQ(explorer.answer("/DONE").outcome, Outcome::Stopped);
    EXPECT_EQ(explorer.phase(), ExplorerPhase::Done);

    model.on("DISTILLATION", "[]");
    explorer.start(graph, web_rules(1));
    // An empty list is a valid result of zero, unlike a failed call, and with nothing to review
    // the session is over.
    EXPECT_EQ(*explorer.distil(), 0U);
    EXPECT_EQ(explorer.phase(), ExplorerPhase::Done);
}

}  // namespace
}  // namespace velmora::engine::seeding
