/*
 * Briefing conversations are driven through a scripted model, and the tests look both at the
 * prompts it receives and at what becomes of its replies. Single turns and finished briefs come
 * first, then the extraction of slots, then the group brief that is kept in the graph. Capturing a
 * briefing finalizes the dialogue, loads the stored brief, merges the two if one exists and saves
 * the result. A failure at any of those steps must leave the stored brief as it was.
 */
#include "engine/groups/briefing.hpp"

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/groups/group_brief.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/layout.hpp"

namespace velmora::engine::groups {
namespace {

using namespace testing;

// These two headings occur in different prompts, so a scripted reply can be tied to the finalizing
// step or the merging step.
constexpr const char* FINALIZE = "ELICITATION DIALOGUE:";
constexpr const char* MERGE = "EXISTING CONSOLIDATED BRIEF:";

TEST(Briefing, ATurnOpensOrContinues) {
    kit::ScriptedProvider model;
    // No reply is scripted, so the turn fails, yet the prompt is still recorded and can be
    // examined. An empty dialogue selects the opening instruction.
    EXPECT_FALSE(run_briefing_elicitation_turn("", "", "the graph"));
    EXPECT_THAT(model.last_prompt(), AllOf(HasSubstr("GRAPH DATA:\nthe graph\n"),
                                           EndsWith("then ask your first question.")));

    model.on("", "\nWho objects?\n");
    // The reply is trimmed. The newest message goes after the instruction, so the prompt ends
    // where the model is to speak.
    EXPECT_EQ(*run_briefing_elicitation_turn("Person: hi", "A curfew", ""), "Who objects?");
    EXPECT_THAT(model.last_prompt(),
                AllOf(HasSubstr("\n\nCONVERSATION SO FAR:\nPerson: hi\n\nContinue the elicitation"),
                      EndsWith("conversation above.\n\nPerson: A curfew\nVelmora:")));
}

TEST(Briefing, AProjectTurnCarriesWhatIsKnownAndIsMadeToClose) {
    kit::ScriptedProvider model;
    model.on("", "Go on.");
    ASSERT_TRUE(run_project_briefing_turn("", ""));
    // Sections with nothing to say leave only blank lines, not headings without content.
    EXPECT_THAT(model.last_prompt(), EndsWith("\n\n\n\nBegin now."));

    ProjectBriefing known{"- Rest", 4, {"Ana", "Bo"}, "We may move."};
    ASSERT_TRUE(run_project_briefing_turn("Person: hi", "More", known));
    EXPECT_THAT(model.last_prompt(),
                AllOf(HasSubstr("question.\nPARTICIPANTS IN THIS DECISION: Ana, Bo. "),
                      HasSubstr("or similar.\nENDS ALREADY PROPOSED FOR THIS PROJECT:\n- Rest\n"),
                      HasSubstr("If the OPEN QUESTIONS above"), EndsWith("\nVelmora:")));
    // Turn count 4 still ends with the normal cue, while 5 appends an override after it, so the
    // limit lies exactly between them.
    known.turn_count = 5;
    ASSERT_TRUE(run_project_briefing_turn("Person: hi", "More", known));
    EXPECT_THAT(model.last_prompt(), HasSubstr("\nVelmora:\n\nOVERRIDE"));
}

TEST(Briefing, AProjectBriefIsMergedAndNeverEmptyNorShort) {
    constexpr auto BRIEF = "THE DECISION. CONSTRAINTS. STAKES. OPEN QUESTIONS.";
    kit::ScriptedProvider model;
    // The replies are used in order: a complete brief, a blank one, and one that lacks the OPEN
    // QUESTIONS section. Only the first may be returned.
    model.in_turn("", {BRIEF, " \n", "THE DECISION. CONSTRAINTS. STAKES."});
    EXPECT_EQ(*finalize_project_brief("talk", {"Ana"}, "old ${dialogue}"), BRIEF);
    // The old brief contains text that looks like a template placeholder. It must reach the prompt
    // unchanged, which fails if inserted values are themselves expanded.
    EXPECT_THAT(model.last_prompt(),
                AllOf(HasSubstr("labelled. Refer to participants by their actual names: Ana."),
                      HasSubstr("old ${dialogue}"), HasSubstr("briefs.\n\nCONVERSATION:\ntalk\n")));
    EXPECT_FALSE(finalize_project_brief("talk"));
    EXPECT_THAT(model.last_prompt(), HasSubstr("labelled.\n\nCONVERSATION:\n"));
    EXPECT_FALSE(finalize_project_brief("talk")) << "a brief cut short";
}

TEST(Briefing, OnlyStatedSlotsAreFilled) {
    kit::ScriptedProvider model;
    // The context is cut to 3000 code points, so the § at position 3001 must not appear. With no
    // reply scripted, the result is a set of empty slots.
    EXPECT_EQ(extract_org_slots_from_context(text::repeat("é", 3000) + "§"), phases::OrgSlots{});
    EXPECT_THAT(model.last_prompt(), HasSubstr(text::repeat("é", 3000) + "\n"));

    // Null and false are not text and leave their slot empty, and the value "x" reaches no slot. A
    // single string for affected becomes a list of one, while an array keeps its items.
    model.in_turn("", {R"({"role": "x", "action": "Close", "conditions": null, "affected": "All"})",
                       R"({"action": "", "conditions": false, "affected": ["Ana", "Bo"]})"});
    EXPECT_THAT(extract_org_slots_from_context("case"),
                FieldsAre("", "Close", "", ElementsAre("All")));
    EXPECT_THAT(extract_org_slots_from_context("case"),
                FieldsAre("", "", "", ElementsAre("Ana", "Bo")));
}

struct SharedBrief : Test {
    // The first value() unwraps the query result, the second the brief itself; either throws if
    // there is none, which fails the test.
    GroupBrief stored() const { return load_group_brief(graph).value().value(); }

    kit::ScriptedProvider model;
    graph_store::KuzuDriver graph = kit::seeded_graph();
};

TEST_F(SharedBrief, HoldsEveryAccountAndEachContributorOnce) {
    model.in_turn(FINALIZE, {"first", "second"}).on(MERGE, "first and second");
    // A graph without a brief loads successfully with no value, which is different from a load
    // that failed.
    EXPECT_FALSE(load_group_brief(graph)->has_value());
    // With nothing stored there is nothing to merge, so the account becomes the brief as it
    // stands. The empty tag is recorded as "unknown".
    EXPECT_EQ(*capture_briefing(graph, "talk", ""), "first");
    EXPECT_EQ(*capture_briefing(graph, "talk", "Bo, Jr"), "first and second");
    EXPECT_THAT(model.last_prompt(),
                HasSubstr("BRIEF:\nfirst\n\nNEW ACCOUNT (submitted by: Bo, Jr):\nsecond\n"));
    // A second account from the same person is merged, but the name is not listed twice. Its comma
    // shows that contributors are not stored as text split on commas.
    ASSERT_TRUE(capture_briefing(graph, "talk", "Bo, Jr"));
    EXPECT_THAT(stored(), FieldsAre("first and second", ElementsAre("unknown", "Bo, Jr")));
}

TEST_F(SharedBrief, AFailureLosesNothing) {
    ASSERT_TRUE(save_group_brief(graph, {"first", {"ana"}}));
    EXPECT_FALSE(save_group_brief(graph, {"", {"bo"}}));
    EXPECT_FALSE(capture_briefing(graph, "talk", "bo")) << "no account";
    model.on(FINALIZE, "second");
    EXPECT_FALSE(capture_briefing(graph, "talk", "bo")) << "no merge";
    model.on(MERGE, "both");
    // Renaming the column makes the load fail. If that were taken for "no brief yet", the new
    // account would replace the stored one.
    graph.define("ALTER TABLE GroupBrief RENAME content TO hidden");
    EXPECT_FALSE(capture_briefing(graph, "talk", "bo")) << "no load";
    // The single merge call comes from the "no merge" attempt above, so the failed load stopped
    // the capture before merging.
    EXPECT_THAT(model.calls(MERGE), SizeIs(1));
    graph.define("ALTER TABLE GroupBrief RENAME hidden TO content");
    // Loading works again, but the save fails for want of this column. The old content and
    // contributors must both survive.
    graph.define("ALTER TABLE GroupBrief DROP updated_at");
    EXPECT_FALSE(capture_briefing(graph, "talk", "bo")) << "no save";
    EXPECT_THAT(stored(), FieldsAre("first", ElementsAre("ana")));
}

TEST_F(SharedBrief, BriefingsThatFinishTogetherAreAllMerged) {
    model.on(FINALIZE, "account").on(MERGE, "merged");
    const std::vector<std::string> tags{"a", "b", "c", "d", "e", "f"};
    {
        std::vector<std::jthread> sessions;
        for (const auto& tag : tags) {
            // Capturing tag by reference is fine here because it refers to an element of tags,
            // which outlives the threads. Each capture loads, merges and saves; if two overlapped,
            // one would save over the other and its contributor would be missing. The finishing
            // order is open, so the comparison ignores order.
            sessions.emplace_back([&] { EXPECT_TRUE(capture_briefing(graph, "talk", tag)); });
        }
    }
    EXPECT_THAT(stored().contributors, UnorderedElementsAreArray(tags));
}

}  // namespace
}  // namespace velmora::engine::groups
