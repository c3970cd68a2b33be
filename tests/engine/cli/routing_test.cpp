/*
 * Sends remarks through the loop and checks which path each one takes: casual reply, live search,
 * maxim dialogue, graph command, project gate, comparison of options, exploration or examination
 * of a premise. The scripted model picks its answer by a fragment found in the prompt, and a later
 * registration for the same fragment replaces the earlier one. The fixtures build on each other:
 * Routing adds graph helpers, Exploring adds the explorer's answers and Premise adds a dialogue in
 * phase two that raises a premise. Session and graph carry over between the say calls of a test.
 */
#include "chat_fixture.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/search_service.hpp"
#include "support/lists.hpp"

namespace velmora::engine::cli {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Serves both as the text that the search returns and as a key for model answers, which then match
// just those prompts that quote the search result.
constexpr char FINDING[] = "Rents have doubled.";

class Routing : public Chat {
protected:
    // DISTINCT is needed because a project has one FURTHERS edge for each end it serves: a project
    // connected to three ends would otherwise be listed three times.
    std::vector<std::string> leaves() const {
        return graph.query<std::string>(
            "MATCH (p:Project)-[:FURTHERS]->(:BasalEnd) RETURN DISTINCT p.name");
    }
    /// Makes the structural alarm sound at this very remark.
    void place_near_an_end(std::string_view remark) {
        // The end receives the embedding of the remark itself, so the two coincide whatever values
        // the embedding function yields.
        session.fen_embeddings["BOUGH_CARE"].embedding = embedding::get_embedding(remark);
    }
};

TEST_F(Routing, SmallTalkGetsOnlyACasualReply) {
    model.on("", "Good to see you.");
    EXPECT_THAT(say({"Hello there!"}), HasSubstr("\nVelmora (Casual) > Good to see you."));
    EXPECT_THAT(session.context_buffer,
                ElementsAre("Person: Hello there!", "Velmora > Good to see you."));
    // Small talk must add nothing to the history against which later IE values are compared.
    EXPECT_TRUE(session.ie_history.empty());
}

// Runs the same question with no search, with a search but no model, and with both.
TEST_F(Routing, ALiveQuestionIsSearchedUnlessItIsMoral) {
    EXPECT_THAT(say({"What are rents today?"}),
                AllOf(HasSubstr("falling through to LLM"), HasSubstr("[CLASSIFICATION]")));

    // The search works from here to the end of the test. No model answer is registered yet, so the
    // finding itself is shown after the error.
    const kit::SearchService service(FINDING);
    EXPECT_THAT(say({"What are rents today?"}),
                AllOf(HasSubstr("[LLM ERROR]: "), HasSubstr("\nVelmora > Rents have doubled."),
                      Not(HasSubstr("[CLASSIFICATION]"))));
    model.on("Rents have doubled.", "Twice as high.");
    say({"What are rents today?"});
    EXPECT_EQ(session.context_buffer.back(), "Velmora: Twice as high.");
    // The search still works and the question still says "today", so it is the moral wording that
    // keeps it from being searched.
    EXPECT_THAT(say({"Is it wrong to raise rents today?"}), Not(HasSubstr("[KNOWLEDGE-GAP]")));
}

TEST_F(Routing, AClaimCountsAsVerifiedOnlyWhenTheSearchWorked) {
    // The failing status has to come first: the context buffer is kept between rounds, and a note
    // left by the 200 round would make the 500 round look verified.
    for (const int status : {500, 200}) {
        const kit::SearchService service(FINDING, status);
        const auto shown = say({"Someone said that rents went up."});
        const bool noted = std::ranges::any_of(session.context_buffer, [](const auto& entry) {
            return entry.starts_with("[EXTERNAL VERIFICATION]");
        });
        EXPECT_EQ(noted, status == 200);
        EXPECT_EQ(shown.find("[FALLBACK]: Proceeding without") == shown.npos, status == 200);
    }
}

TEST_F(Routing, ARiseInStandingIncoherenceIsCritical) {
    // Twenty entries of -0.2 give a mean of -0.2. The new IE of 0.000 lies 0.2 above it, which is
    // the +0.2000 reported as dHIST.
    session.ie_history.assign(20, -0.2);
    EXPECT_THAT(say({"Should I lie to her?"}),
                HasSubstr("SENSORY ALERT: SYSTEM_STRAIN: CRITICAL | IE: 0.000 | dHIST: +0.2000"));
    // The history stays at 20 entries instead of growing to 21.
    EXPECT_EQ(session.ie_history.size(), 20u);
    // The critical state outlasts the turn that caused it, but a casual remark does not sound the
    // alert again.
    EXPECT_THAT(say({"Hello there!"}),
                AllOf(HasSubstr("[STICKY-STATE]"), Not(HasSubstr("SENSORY"))));
}

TEST_F(Routing, AGraphCommandCreatesAProjectOnlyOnAY) {
    model.on("", R"({"entities": ["Beekeeping"], "english_category": "Hobby"})");
    // The prompt wants the single letter, so even "yes" counts as a refusal.
    EXPECT_THAT(say({"Add beekeeping to the graph.", "yes"}),
                HasSubstr("[CANCELLED]: Project creation aborted."));
    // After the y, creation can still end at a later prompt. The check that follows covers both
    // attempts: neither may leave a project behind.
    EXPECT_THAT(say({"Add beekeeping to the graph.", "y", "", "c"}),
                HasSubstr("Velmora (Error) >"));
    EXPECT_TRUE(leaves().empty());
    EXPECT_THAT(say({"Add beekeeping to the graph.", "Y", "", "", ""}),
                HasSubstr("connected to 3 basal ends"));
    EXPECT_THAT(leaves(), ElementsAre("Beekeeping"));
}

TEST_F(Routing, AProjectReachesTheGateEvenWithoutAModel) {
    // No model answer is registered, so the maxim has to be built from the remark's own words,
    // here "bees".
    EXPECT_THAT(say({"I want to start a project about bees.", "n"}),
                AllOf(HasSubstr("FORMAL MAXIM: One ought to pursue bees"),
                      HasSubstr("Project creation declined.")));
}

TEST_F(Routing, ARemarkNearAnEndResonatesAndAnEssayIsLeftToItsAuthor) {
    place_near_an_end("Lovely weather!");
    graph_store::upsert_node(graph, "BasalEnd", "BOUGH_CARE", {{"weight", 0.5}});
    EXPECT_THAT(say({"Lovely weather!"}),
                HasSubstr("(Casual) [Structural Resonance: BOUGH_CARE !!] > "));

    place_near_an_end("Can you write a poem?");
    // The same request is answered both ways: n points the person to help elsewhere, y turns it
    // into an exploration.
    EXPECT_THAT(say({"Can you write a poem?", "n"}), HasSubstr("help you here: https://"));
    say({"Can you write a poem?", "y"});
    EXPECT_TRUE(session.exploration.active);
}

constexpr char RATE_OPTION[] = "personal impact of a life path";
constexpr char RESTRUCTURE[] = "Logical Self-Defense analysis";

// Supplies default answers for a comparison of options: each argument rests on one premise and
// each rating finds no impact. A test replaces just the answer it is about.
class Deciding : public Chat {
protected:
    Deciding() {
        model
            .on(RESTRUCTURE,
                R"({"options": [{"name": "Option A", "implicit_premises": ["Risk pays"]}]})")
            .on(RATE_OPTION, R"({"impacts": []})");
    }
    // Gives two options, the ready signal and the reasoning, then stops where the reading of the
    // argument awaits confirmation. The next line a test sends is taken as the reply to that.
    void reach_confirmation() {
        say({"/decide", "Start my own business.", "Keep my job.", "ready",
             "One is free, one is safe."});
    }
};

TEST_F(Deciding, AnOptionIsNeverTakenForTheReadySignal) {
    for (const auto* signal : {"That's all.", "That’s it!", "/ready", "OK, let us begin!"}) {
        say({"Help me DECIDE, please.", "Start my own business in the spring."});
        // With one option the signal is refused and must not fill the second place itself.
        EXPECT_THAT(say({signal}), HasSubstr("I need at least two options")) << signal;
        EXPECT_THAT(say({"I already have a job.", signal}), HasSubstr("tell me your reasoning"));
        // Exactly two entries show that neither the signal nor the opening request was stored. A
        // long description is shortened with an ellipsis in the name, while a short one stays
        // whole.
        EXPECT_THAT(lists::map(session.comparison.options, &decision::ArguedOption::name),
                    ElementsAre("Option A — Start my own business in the…",
                                "Option B — I already have a job."));
        // A bare exit ends the comparison and not the loop, which also lets the next signal start
        // with a new comparison.
        EXPECT_THAT(say({"exit"}), HasSubstr("Comparison session ended."));
        EXPECT_FALSE(left);
    }
}

TEST_F(Deciding, AnythingButConsentRevisesTheArgumentOnce) {
    // The two revising answers contain "correct" and "right", so finding a word of consent is not
    // enough.
    for (const auto& [answer, revises] : {std::pair("Yes, that's right.", false),
                                          {"Correct me.", true},
                                          {"That is not right.", true}}) {
        reach_confirmation();
        // Reaching the confirmation has already cost restructuring calls, so the count is taken
        // here and just the further calls tell of a revision.
        const auto before = model.calls(RESTRUCTURE).size();
        EXPECT_THAT(say({answer, "done"}), HasSubstr("ASSESSING 2 OPTIONS"));
        EXPECT_EQ(model.calls(RESTRUCTURE).size() > before, revises) << answer;
    }
    EXPECT_THAT(model.last_prompt("Confirmed implicit premises: Risk pays"),
                HasSubstr("own business"));
}

TEST_F(Deciding, AnOptionThatWasNotAssessedGetsNoScore) {
    // The options are rated in order: the first rating fails and hits the business, the second
    // answers and gives the job its score. The failed restructuring does not stop the assessment.
    model.fail_on(RESTRUCTURE).in_turn(RATE_OPTION, {kit::Answer::failure(), R"({"impacts": []})"});
    reach_confirmation();
    EXPECT_THAT(say({"Whatever you say."}),
                AllOf(HasSubstr("business.] Could not be assessed."),
                      HasSubstr("job.] Comportment: 0.018 | 0 personal")));
}

TEST_F(Deciding, TheDialogueSearchesWhenItNeedsAFact) {
    reach_confirmation();
    // The structure call first asks for a search instead of a move. Once the finding is in the
    // prompt the answer is a move, and the voice call puts it into words.
    model.on("CALL A (STRUCTURE)", R"({"search_query": "rents"})")
        .on("Rents have doubled.", R"({"move": "QUESTION"})")
        .on("CALL B (VOICE)", "Can you carry that?");
    EXPECT_THAT(say({"yes", "What would a shop cost?"}),
                HasSubstr("Velmora > [Search unavailable]"));

    const kit::SearchService service(FINDING);
    EXPECT_THAT(say({"What would a shop cost?"}), HasSubstr("Velmora > Can you carry that?"));
    // The finding stays in the session after the turn that fetched it.
    EXPECT_THAT(session.search_context, HasSubstr("Rents have doubled."));
}

constexpr char CHOOSE_MOVE[] = "[EPISTEMIC EXPLORER]";
constexpr char VOICE[] = "rigorous philosophical interlocutor";
constexpr char TEST_NORM[] = "EPISTEMIC NORM TO TEST";
// As a first remark this opens an exploration, and the remarks after it are taken as its turns.
constexpr char THEORY[] = "I have a theory that bees dream.";

class Exploring : public Routing {
protected:
    Exploring() {
        // The voice answer runs on into an invented "User:" line, which must be cut off before it
        // is shown.
        model.on(CHOOSE_MOVE, R"({"move": "SUMMARY"})").on(VOICE, "Why so?\nUser: Because.");
    }
    // Makes the explorer put forward a norm from the next turn on. The move is in lower case and
    // has to be recognized all the same.
    void propose() {
        model.on(CHOOSE_MOVE,
                 R"({"move": "propose", "epistemic_norm": "Trust what is replicated"})");
    }
};

TEST_F(Exploring, DrawsOnTheGraphAndRunsToItsDepthLimit) {
    kit::add_leaf(graph, "L1", "Hives", "BOUGH_UNDERSTANDING",
                  {{"desc_text", "Test my HYPOTHESIS"}});
    // The model chose SUMMARY, yet the first turn is shown as a QUESTION. The rule of dashes right
    // after "Why so?" shows that the invented reply was dropped.
    EXPECT_THAT(say({THEORY}), HasSubstr("[QUESTION]\n\n" + std::string(40, '-') +
                                         "\nEpistemic Explorer > Why so?\n-"));
    EXPECT_THAT(model.last_prompt(CHOOSE_MOVE),
                AllOf(HasSubstr("  • Hives: Test my HYPOTHESIS\n"),
                      HasSubstr("Understanding (1 projects: Hives)\n")));

    // The limit is 8. From depth 7 the next turn is the last, with 0 remaining, and the one after
    // it ends the exploration.
    session.exploration.depth = 7;
    // Opens with "Thanks" but goes on with evidence, so it must not be read as a goodbye.
    EXPECT_THAT(say({"Thanks to one study I have seen them twitch."}),
                HasSubstr("0 turns remaining before cooldown"));
    EXPECT_THAT(say({"And more."}), HasSubstr("[EXPLORATION DECAY]"));
    EXPECT_FALSE(session.exploration.active);
}

TEST_F(Exploring, EndsOnlyOnConsentAndEscalatesAtADecision) {
    // "Thanks." raises the question whether to stop. The reply holds the letters "ok" in "look"
    // and "book", which must not pass for consent; it counts as the second turn, hence 2/8.
    EXPECT_THAT(say({THEORY, "Thanks.", "No, look at this book."}),
                HasSubstr("[EXPLORATION CONTINUED]: Depth 2/8"));
    EXPECT_THAT(say({"Thanks.", "Okay, thanks."}), HasSubstr("[EXPLORATION EXIT]: Confirmed"));
    EXPECT_THAT(say({THEORY, "So should I publish it?"}),
                AllOf(HasSubstr("EPISTEMIC (COMMITTAL) (confidence: 0.90)"),
                      HasSubstr("Routing to Phase 1")));
    EXPECT_FALSE(session.exploration.active);
}

TEST_F(Exploring, ANormIsWeldedOnlyOnceItHasBeenTested) {
    propose();
    // The test of the norm gets no answer from the model. No verdict may be shown, and the
    // exploration stays open so that the norm can be tried again.
    EXPECT_THAT(say({THEORY, "y"}),
                AllOf(HasSubstr("could not complete"), Not(HasSubstr("[EPISTEMIC VERDICT]"))));
    EXPECT_TRUE(session.exploration.active);

    model.on(TEST_NORM, "STEP 2 — The practice of inquiry survives it, and is even served by it.");
    // The first consent starts the test, the second the promotion, and "Replication" becomes the
    // name of the project.
    EXPECT_THAT(say({"Let us try again.", "Y", "y", "Replication", "", ""}),
                HasSubstr("[PROMOTION COMPLETE]: This norm"));
    EXPECT_THAT(leaves(), ElementsAre("Replication"));
    EXPECT_FALSE(session.exploration.active);
}

// Starts in phase two with a model that proposes a maxim together with a factual premise, so an
// ordinary remark is enough to raise the premise. The explorer's answers are inherited because
// examining a premise runs as an exploration.
class Premise : public Exploring {
protected:
    Premise() {
        session.dialogue.return_to_phase_two();
        model.on("Socratic philosophical partner", R"({"move": "PROPOSE",
            "candidate_maxim": "I will ban remote work", "epistemic_premise": "Remote work lowers output"})");
    }
};

TEST_F(Premise, IsOfferedOnceAndARevisionIsStored) {
    EXPECT_THAT(say({"They all slack.", "r", "Some slack at home"}), HasSubstr("PREMISE DETECTED"));
    EXPECT_EQ(session.dialogue.stored_data.epistemic_premise.value(), "Some slack at home");
    // The model still returns the same premise, so it is the session that must keep it from being
    // offered again.
    EXPECT_THAT(say({"They really do."}), Not(HasSubstr("EPISTEMIC PREMISE")));
}

TEST_F(Premise, ThatIsVagueIsRestatedAndAFailedSearchGroundsNothing) {
    // The model no longer supplies a premise, which leaves the one flagged by hand. Its vague
    // wording is restated before the search, and the quotes round the restatement are not doubled
    // in the query.
    model.on("Socratic philosophical partner", R"({"move": "QUESTION"})")
        .on("Vague reference", "\"Rents rise every year.\"");
    session.grounding.manual_epistemic_claim = "that rent thing";
    const kit::SearchService service(FINDING, 500);
    EXPECT_THAT(
        say({"They all slack.", "p", "s"}),
        AllOf(HasSubstr("MANUALLY FLAGGED"), HasSubstr("Querying: \"Rents rise every year.\""),
              Not(HasSubstr("context updated"))));
}

TEST_F(Premise, ThatIsExaminedPutsTheDialogueAsideUntilItIsGrounded) {
    model.on("Extract the core moral principle",
             R"({"formal_maxim": "Trust measured output", "latent_end": "truth"})");
    EXPECT_THAT(
        say({"They all slack.", "T", "A survey found it.", "Thank you.", "yes"}),
        AllOf(HasSubstr("return to the moral evaluation, or"), HasSubstr("GROUNDING COMPLETE")));
    EXPECT_FALSE(session.exploration.moral_grounding);
    // The next remark, whatever it says, takes up the maxim that was put aside: the prompt to
    // universalise it holds the original wording, while the examined premise is shown beside it.
    EXPECT_THAT(say({"Let us go on."}), HasSubstr("Epistemic maxim: \"Trust measured output\""));
    EXPECT_THAT(model.last_prompt(kit::UNIVERSALISE), HasSubstr("I will ban remote work"));
}

}  // namespace
}  // namespace velmora::engine::cli
