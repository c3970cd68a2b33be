/*
 * Types slash commands into the chat loop and checks what each one shows, writes to the graph and
 * leaves in the session. The session lives as long as its test: when the typed lines run out, the
 * loop stops at its next prompt, and a later say resumes there with the state that the earlier
 * lines left. Model answers are chosen by the text of the prompt, so a match also proves what was
 * sent. Two tests delete the database midway to see how a failed write is reported and what is
 * kept.
 */
#include "chat_fixture.hpp"
#include "database/database.hpp"
#include "engine/cli/tables.hpp"
#include "engine/foundation/user_guide.hpp"
#include "project_store/projects.hpp"
#include "support/files.hpp"

namespace velmora::engine::cli {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class Commands : public Chat {
protected:
    // Gives one string per row in the order of the query. ElementsAre compares in order, so a
    // query that can match several rows needs an ORDER BY.
    std::vector<std::string> texts(std::string_view query) const {
        return graph.query<std::string>(query);
    }

    /// Leaves the review at the first of four candidates.
    void open_review() {
        model.on("SOCRATIC EXPLORER", "What matters to you?").on("E2 SEED DISTILLATION", R"([
            {"name": "Stay well", "basal_connections": ["BOUGH_VITALITY"]},
            {"name": "Raise my daughter", "basal_connections": ["BOUGH_CARE"]},
            {"name": "Paint", "basal_connections": ["BOUGH_AESTHETICS"]},
            {"name": "Learn Greek", "basal_connections": ["BOUGH_UNDERSTANDING"]}])");
        // The second /explore must not start afresh: the exchange made before it still counts when
        // the candidates are drawn up.
        EXPECT_THAT(
            say({"/explore", "1", "My family and my health.", "/explore", "switch", "y", "ready"}),
            AllOf(HasSubstr("Already in Explorer mode."), HasSubstr("(1 exchanges)"),
                  HasSubstr("Found 4 candidate end(s)")));
    }

    kit::FakeClock time;
};

TEST_F(Commands, TheReviewWritesWhatWasApprovedEvenAfterATrackSwitch) {
    open_review();
    // The answers take the candidates in order: Stay well is approved, Raise my daughter skipped,
    // Paint approved. "approve all" then takes only what is left, Learn Greek. So two are approved
    // at the message, three nodes are written, and the skipped one stays out.
    EXPECT_THAT(
        say({"y", "skip", "y", "approve all"}),
        AllOf(HasSubstr("Skipping ‘Raise my daughter’."), HasSubstr("You’ve approved 2 ends."),
              HasSubstr("│  Nodes created : 3                                 │\n"),
              Not(HasSubstr("Errors"))));
    EXPECT_THAT(texts("MATCH (b:PersonalEnd) RETURN b.name ORDER BY b.name"),
                ElementsAre("Learn Greek", "Paint", "Stay well"));
}

TEST_F(Commands, LeavingOrFailingEndsTheReviewAndNotTheConversation) {
    open_review();
    // The first candidate was approved before the exit, yet nothing is in the graph: approvals are
    // held back until the review is finished. The exit word leaves the review alone, so left stays
    // false.
    EXPECT_THAT(say({"y", "exit"}), HasSubstr("[E2]: Exited."));
    EXPECT_FALSE(left);
    EXPECT_EQ(graph.count("MATCH (b:PersonalEnd) RETURN count(b)"), 0);

    open_review();
    // The writing now fails at the end of the review. The phase must still become Done, or the
    // next line typed would land in the review again.
    database::remove_database(graph.path());
    EXPECT_THAT(say({"y", "y", "approve all"}),
                AllOf(HasSubstr("[E2 ERROR]: "), Not(HasSubstr("E2 COMPLETE"))));
    EXPECT_EQ(session.explorer.phase(), seeding::ExplorerPhase::Done);
}

TEST(Harvest, NoticesStatedAimsAndRanksThemByTheTurnsThatMentionThem) {
    CandidateBuffer buffer;
    // The first turn yields nothing: one wish is negated and the other two are not kept. The
    // boat's reason after "because" is cut off. Greek is named in the second turn and twice in the
    // third, but a turn counts once and case is ignored, so it has 2 mentions and ranks first.
    for (const auto* words :
         {"I don't want to lie. I want to know more. I hope to win, but who knows.",
          "We'd like to buy a boat because we sail, and I’m trying to learn Greek.",
          "My goal is to learn greek! Really, I want to learn Greek."}) {
        buffer.observe_turn(words);
    }
    EXPECT_THAT(format_candidates_for_display(buffer.get_ranked_candidates()),
                testing::EndsWith("\n  [1] Learn Greek  (mentioned 2 times)\n  [2] Buy a boat"));
}

TEST_F(Commands, AHarvestedAimLeavesTheBufferOnlyOnceItIsWritten) {
    say({"I want to learn Greek, and I plan to buy a boat."});
    // Greek is number 1 and the boat number 2. Of these words only "2" is a valid choice: 0 and
    // the huge number are out of range, and "1,2" is not split at its comma, or Greek would be
    // written too.
    EXPECT_THAT(say({"/candidates", "0 2 99999999999999999999 1,2"}),
                HasSubstr("[+] Committed: 'Buy a boat'"));
    EXPECT_THAT(texts("MATCH (p:Project)-[:FURTHERS]->() RETURN p.desc_text"),
                ElementsAre("Buy a boat"));

    // The boat has left the buffer by now. Greek cannot be written, so it must stay there for
    // another attempt.
    database::remove_database(graph.path());
    EXPECT_THAT(say({"/candidates", "ALL"}),
                AllOf(HasSubstr("[!] Failed to commit 'Learn Greek'"), Not(HasSubstr("[+]"))));
    EXPECT_EQ(session.candidate_buffer.get_ranked_candidates().size(), 1u);
}

TEST_F(Commands, ALeafIsCompletedOrAfterAWarningAbandoned) {
    kit::add_leaf(graph, "L1", "Marathon", "BOUGH_VITALITY");
    kit::add_leaf(graph, "L2", "Buy shoes");
    kit::add_edge(graph, "L1", "CONTAINS", "L2");
    EXPECT_THAT(say({"/complete", "3"}), HasSubstr("Could not identify that end."));
    // Part of a name is enough, in any case. Abandoning Marathon first warns about the leaf it
    // contains, and "n" leaves both active.
    EXPECT_THAT(say({"/complete", "MARA", "a", "n"}),
                AllOf(HasSubstr("    • Buy shoes\n"), HasSubstr("[CANCELLED]")));
    // Marathon is number 2 in the list. Once it is abandoned, the leaf it contained is still
    // active and moves up to number 1, where a capital C completes it.
    say({"/complete", "2", "a", "y", "/complete", "1", "C"});
    EXPECT_THAT(texts("MATCH (p:Project) RETURN p.status ORDER BY p.id"),
                ElementsAre("ABANDONED", "COMPLETED"));
    EXPECT_THAT(say({"/complete"}), HasSubstr("No active ends in graph."));
}

TEST_F(Commands, ACollectiveDecisionIsSavedAndShownAsAProject) {
    kit::add_leaf(kit::seeded_graph("Ana.db"), "L1", "Visit Mum", "BOUGH_CARE");
    kit::add_leaf(kit::seeded_graph("Ben.db"), "L1", "Raise twins", "BOUGH_CARE");
    // One rating serves everybody, and it lists the options in the opposite order to the one typed
    // below.
    model.on("8 life domains", R"({"boughs": ["BOUGH_CARE", "BOUGH_MASTERY"]})")
        .on("AGENTIC OPTION", R"({"options": [
            {"name": "Move", "impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}]},
            {"name": "Stay", "impacts": [{"id": "BOUGH_CARE", "severity": "STRENGTHEN"}]}]})");

    // The blank names in the first answer are dropped, and Cy is reported because no graph has
    // that name. The empty line after "Put" ends the options. Later, "stay" and "MOVE" are matched
    // in any case, and the empty line before "Too far" leaves open who contests, which the project
    // then shows as "unknown".
    EXPECT_THAT(
        say({"/collective", "Ana, , Cy, Ben,", "Move", "", "Stay", "Put", "", "", "Home", "Y",
             "stay", "Cheap", "MOVE", "", "Too far"}),
        AllOf(HasSubstr("No graph found for 'Cy'"), HasSubstr("– Ben: no wiring in MASTERY"),
              HasSubstr("\n  Stay\n  Mean: +0.400   Spread: ±0.000\n"
                        "    Ana                    +0.400\n"
                        "    Ben                    +0.400\n\n  Move  [DOMINATED]\n"),
              HasSubstr("[Contested: 'Move' flagged")));
    EXPECT_THAT(say({"/project", "Home"}),
                AllOf(HasSubstr("✓ Stay — Cheap\n      (ratified 2025-03-07)"),
                      HasSubstr("⚑ Move  [contested by unknown]"), HasSubstr("– Ben (APPROVED)"),
                      HasSubstr("1 option(s) contested"), Not(HasSubstr("Next step"))));
    EXPECT_THAT(say({"/project Home"}), HasSubstr("Rights verdict: STRUCTURAL_EXCLUSION\n"));

    // The failure carries a JSON body. Only the status and the message inside may reach the
    // screen, not the raw JSON.
    auto failed = kit::Answer::failure();
    failed.text =
        R"(500 Internal Server Error: {"error": {"message": "The server had an error."}})";
    model.on("AGENTIC OPTION", failed);
    // A project name with a path in it costs only the saving: the assessment still goes ahead and
    // then meets the failure, so no matrix is shown.
    EXPECT_THAT(say({"/collective", "Ana, Ben", "A", "", "B", "", "", "", "../Ana", "y"}),
                AllOf(HasSubstr("results will not be saved"),
                      HasSubstr("[!] Collective assessment failed: 500 Internal Server Error: The "
                                "server had an error.\n"),
                      Not(HasSubstr(R"({"error")")), Not(HasSubstr("MATRIX"))));
}

TEST_F(Commands, ATypedNameOpensNothingOutsideItsFolder) {
    // The file for Home exists but holds only a project called Other. The file being found is
    // therefore not enough; the name has to be in it as well.
    upsert_project(project_store::ProjectDriver(project_store::project_file("Home")), "Other");
    // This graph really exists one level above the others, so following "../Outside" as a path
    // would find a person.
    kit::seeded_graph_file("../Outside.db");
    EXPECT_THAT(say({"/project ../User"}), HasSubstr("No project DB found"));
    EXPECT_THAT(say({"/project Home"}), HasSubstr("Project 'Home' not found in DB."));
    EXPECT_THAT(say({"/collective", "User, ../Outside, projects/Home"}),
                HasSubstr("Fewer than 2 valid participants"));
}

TEST_F(Commands, AnOrganisationAssessesOptionsInAContext) {
    EXPECT_THAT(say({"/assess Rationing"}), HasSubstr("only available in Organization mode"));
    join_organization("managers");
    // "ab" is refused with the usage line. Rationing passes, but no answer is scripted yet, so it
    // has to end in an error without a verdict.
    EXPECT_THAT(say({"/assess ab", "/assess Rationing"}),
                AllOf(HasSubstr("Usage: /assess"), HasSubstr("[ASSESS ERROR]: "),
                      Not(HasSubstr("VERDICT"))));
    // These words occur only in the description after the bar, so the answer is found only if the
    // description reaches the prompt.
    model.on("a tenth", R"({"impacts": [{"id": "BOUGH_CARE", "severity": "STRAIN"}]})");
    const auto shown = say({"/context Water is short", "/assess Rationing | cut by a tenth"});
    EXPECT_THAT(shown,
                AllOf(HasSubstr("  OPTION  : Rationing\n  VERDICT : COEXISTS\n"),
                      HasSubstr("(linked to context " + session.deliberation.active_context_id)));
    EXPECT_EQ(graph.count("MATCH (:DeliberationContext)-[r:CONSIDERS]->() RETURN count(r)"), 1);
}

TEST_F(Commands, ReportsAndSuggestionsFollowTheGraphsTensions) {
    EXPECT_THAT(say({"/suggest"}), HasSubstr("No cross-stakeholder tensions"));
    join_organization("nurses");
    kit::add_leaf(graph, "rest", "Rest breaks", "BOUGH_CARE", {{"contributor", "nurses"}});
    kit::add_leaf(graph, "rota", "Lean rota", "BOUGH_CARE", {{"contributor", "managers"}});
    // The managers' leaf hinders the nurses' leaf. The weight returns as score=0.8000 in the
    // prompt matched below, which also fixes who suppresses whom.
    kit::add_edge(graph, "rota", "HINDERS", "rest", {{"weight", 0.8}});
    EXPECT_THAT(say({"/myends"}), AllOf(HasSubstr("Rest breaks"), Not(HasSubstr("Lean rota"))));
    // Case and the words after the command make no difference here. Unlike /myends, this view also
    // shows other contributors' ends.
    EXPECT_THAT(say({"/TENSIONS now"}), HasSubstr("Lean rota"));
    EXPECT_THAT(say({"/suggest"}), HasSubstr("[SUGGEST ERROR]: no response"));
    model.on("‘Lean rota’ (managers) suppresses ‘Rest breaks’ (nurses) via Care (score=0.8000)",
             " I will share. ");
    EXPECT_THAT(say({"/suggest"}), HasSubstr("  “I will share.”\n"));
}

TEST_F(Commands, HelpComesFromTheGuideOrElseFromTheBuiltInList) {
    // Each command must be in the guide. The closing backtick is left out of the search, so an
    // entry may go on with arguments after the word.
    for (const auto& command : commands()) {
        EXPECT_THAT(read_user_guide().value(), HasSubstr(fmt::format("`{}", command.word)));
    }
    // The model gives no answer here, so the built-in list has to stand in. /propose is missing
    // from it because this session is on the individual track.
    EXPECT_THAT(say({"/help"}),
                AllOf(HasSubstr("/collective   - Group"), Not(HasSubstr("/propose")),
                      HasSubstr("[Guide unavailable: no response from the model]")));
    model.on("The user asks: What is a Bough?", "A domain.");
    EXPECT_THAT(say({"/HELP What is a Bough?"}), HasSubstr("\nA domain.\n"));
    // The guide is deleted last, since the checks above still read it.
    ASSERT_TRUE(files::remove(files::resource_directory() / "VELMORA_GUIDE.md"));
    EXPECT_THAT(say({"/help What is a Bough?"}), HasSubstr("[Guide unavailable: VELMORA_GUIDE.md"));
}

TEST_F(Commands, TheSummaryAndThePremisesShowWhatIsSettled) {
    EXPECT_THAT(say({"/summary"}), HasSubstr("No argument in progress"));
    // A settled premise alone is enough for a summary. The empty trail is then sent as "No trail
    // yet."
    session.dialogue.stored_data.settled_premises = {"Rent is due"};
    model.on("- Rent is due\n\nARGUMENT TRAIL:\nNo trail yet.", "So far, rent.");
    EXPECT_THAT(say({"/summary", "/premises all", "/premises ON"}),
                AllOf(HasSubstr("So far, rent.\n"), HasSubstr("    · Rent is due\n")));
    EXPECT_TRUE(session.show_premises);
}

}  // namespace
}  // namespace velmora::engine::cli
