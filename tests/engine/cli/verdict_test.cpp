/*
 * Takes maxims and organization rules through their tests and compares three things: the text
 * shown, the records in the graph and the state of the session. The rating scripted for the model
 * decides the verdict, so a test sets it before the confirming line is sent. Verdicts covers a
 * single person's maxim; Rules adds an organization with two contributors and commits accepted
 * rules as projects. Failures at different stages must leave neither a verdict record nor a claim
 * of success.
 */
#include "chat_fixture.hpp"
#include "engine/verdict/track_notes.hpp"
#include "graph_store/group_admin.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/ratings.hpp"

namespace velmora::engine::cli {
namespace {

using kit::ratings;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr const char* MAXIM = "One may promise falsely when in need";
// Shown on approval, so the tests of vetoes and failed commits check that it is absent.
constexpr const char* INTEGRATED = "[SYSTEM]: Maxim integrated.";

const Json VETO = kit::three_roots_destroyed();
const Json HARMLESS = ratings({{"ROOT_REASON", "STRENGTHEN"}});
// The contributor bo has a project under BOUGH_CARE. Destroying that end shuts bo out of the rule,
// and strengthening it lets the rule coexist.
const Json BLOCKS_BO = ratings({{"BOUGH_CARE", "DESTROY"}});
const Json SPARES_BO = ratings({{"BOUGH_CARE", "STRENGTHEN"}});

class Verdicts : public Chat {
protected:
    Verdicts() { kit::propose_maxim(model, MAXIM); }

    /// What the last turn showed.
    std::string confirm_maxim() {
        // The last yes starts the test, so it is sent by itself and the returned text holds
        // nothing from the turns before.
        say({"/start Should I make a promise I cannot keep?", "I need the money.", "yes"});
        return say({"yes"});
    }
    /// A column of the verdict records, as opposed to the traces.
    std::vector<std::string> recorded(std::string column) const {
        // The column name is pasted into the query text and must be a plain property name of
        // ManifoldPoint. Rows come oldest first, so at(0) is the first verdict of the test.
        return graph.query<std::string>(
            "MATCH ()-[:TRACE]->(m:ManifoldPoint) WHERE m.graph_hash <> '' "
            "RETURN m." +
            column + " ORDER BY m.timestamp_ms");
    }
    // Makes later work on the weights fail with a database error while the model's ratings still
    // succeed, which separates a failed write from a failed rating.
    void break_weights() const { graph.execute("ALTER TABLE BasalEnd DROP weight"); }
};

TEST_F(Verdicts, AVetoIsCounselledRecordedAndLeadsBackToPhaseTwo) {
    model.on(kit::RATE_MAXIM, VETO);
    EXPECT_THAT(confirm_maxim(),
                AllOf(HasSubstr("Socratic Partner > This maxim cannot be universalized"),
                      HasSubstr("[MJR]: Verdict record"), Not(HasSubstr(INTEGRATED))));
    // Three destroyed roots give an IE of 0.6831, above the limit of 0.55, and the record keeps
    // both numbers as the reason.
    EXPECT_THAT(recorded("verdict_trigger"), ElementsAre("IE_VETO_LIMIT (0.6831 > 0.55)"));
    EXPECT_THAT(recorded("impact_vector").at(0), HasSubstr("[0.0, -1.0, -1.0, 0.0"));
    EXPECT_THAT(recorded("counsel_text").at(0), Not(IsEmpty()));
    // The excerpt keeps what the person said and leaves out the engine's own notices.
    EXPECT_THAT(recorded("dialogue_excerpt").at(0),
                AllOf(HasSubstr("Person: yes"), Not(HasSubstr("[DETERMINATION]"))));

    // The veto has used up the confirmed maxim: the next question opens phase two at depth 0 and
    // must not add a second record.
    EXPECT_THAT(say({"What else could I do?"}), HasSubstr("Routing to Phase 2 (Depth: 0)"));
    EXPECT_EQ(recorded("id").size(), 1);
}

TEST_F(Verdicts, AnApprovalStartsAfreshAtAnyDepth) {
    model.on(kit::RATE_MAXIM, HARMLESS);
    say({"/start Should I make a promise I cannot keep?", "I need the money.", "yes"});
    // The depth is raised by hand between the proposal and its confirmation, so that the fresh
    // start cannot depend on a shallow dialogue.
    session.dialogue.depth = 5;
    EXPECT_THAT(say({"yes"}), HasSubstr(INTEGRATED));
    EXPECT_THAT(recorded("verdict"), ElementsAre("APPROVED"));
    EXPECT_TRUE(session.context_buffer.empty());
    EXPECT_FALSE(session.dialogue.in_maxim_discovery);
}

TEST_F(Verdicts, AFailedRatingIsNoVerdict) {
    model.fail_on(kit::RATE_MAXIM);
    // Covers both ways into a test. The braces evaluate from left to right, so the dialogue's
    // attempt runs before the direct command.
    for (const auto& shown : {confirm_maxim(), say({std::string("/test ") + MAXIM})}) {
        EXPECT_THAT(shown, AllOf(HasSubstr(std::string(verdict::NO_ANSWER_TEXT)),
                                 Not(HasSubstr("│ STATUS: ")), Not(HasSubstr("(y/n)"))));
    }
    // Only a model that answered and rated nothing asks for another wording.
    model.on(kit::RATE_MAXIM, kit::Answer::cut_off(R"({"impacts": [)"));
    EXPECT_THAT(say({std::string("/test ") + MAXIM}),
                AllOf(HasSubstr(std::string(verdict::NO_ANSWER_TEXT)), Not(HasSubstr("rephrase"))));
    model.on(kit::RATE_MAXIM, "Not a rating.");
    EXPECT_THAT(say({std::string("/test ") + MAXIM}),
                HasSubstr(std::string(verdict::UNREADABLE_RATINGS_TEXT)));
    // The answer is readable but its severity is not a known one, which is reported differently
    // from an answer that cannot be read.
    model.on(kit::RATE_MAXIM, kit::ratings({{"ROOT_REASON", "SHATTER"}}));
    EXPECT_THAT(say({std::string("/test ") + MAXIM}),
                HasSubstr(std::string(verdict::TRANSDUCER_ERROR_TEXT)));
    EXPECT_THAT(recorded("id"), IsEmpty());
    // Still in Analysis, since none of the failed attempts may move the dialogue on.
    EXPECT_EQ(session.dialogue.current_phase, Phase::Analysis);
}

TEST_F(Verdicts, ATurnThatFailsEndsNeitherTheConversationNorInASecondTest) {
    model.on(kit::RATE_MAXIM, HARMLESS);
    // The rating succeeds and the failure comes from the database instead. The error must be shown
    // as text, and the next remark must not set off the test again.
    graph.execute("ALTER TABLE MetabolicPulse DROP contributor");
    EXPECT_THAT(confirm_maxim(), HasSubstr("\n[ENGINE CRITICAL]: DatabaseError - "));
    EXPECT_THAT(say({"What happened?"}), Not(HasSubstr("BEGINNING MAXIM TEST")));
}

TEST_F(Verdicts, AnExaminedPremiseGoesWithTheMaximIntoItsTest) {
    model.on(kit::RATE_MAXIM, HARMLESS);
    session.dialogue.return_to_phase_two();
    // Puts the session where a finished examination leaves it: a grounded premise, a maxim set
    // aside and the flag to resume. The next remark then starts the test without another
    // confirmation.
    session.grounding = {.result = phases::EpistemicGrounding{"Believe on evidence", "coherent"},
                         .suspended_extraction = {.candidate_maxim = MAXIM},
                         .pending_moral_resume = true};
    EXPECT_THAT(say({"Go on."}), HasSubstr("  Epistemic maxim: \"Believe on evidence\""));
    EXPECT_THAT(model.last_prompt("THREE STEPS"), HasSubstr("Believe on evidence"));
    // The premise goes into the prompt, but the record is filed under the moral maxim.
    EXPECT_THAT(recorded("formal_maxim"), ElementsAre(MAXIM));
}

TEST_F(Verdicts, AMaximPutAsideIsNotTestedOnceThePersonHasMovedOn) {
    // Both kinds of rating have an answer ready, so a wrongly resumed maxim would leave a record
    // on either track. Without them the empty result would prove nothing.
    model.on(kit::RATE_MAXIM, HARMLESS).on(kit::RATE_RULE, SPARES_BO);
    // Sets the maxim aside anew, sends the lines that should drop it, then asks an ordinary
    // question that would otherwise resume it.
    const auto expect_dropped_by = [&](std::initializer_list<std::string> lines) {
        session.grounding = {.suspended_extraction = {.candidate_maxim = MAXIM},
                             .pending_moral_resume = true};
        say(lines);
        EXPECT_THAT(say({"Should I tell my landlord?"}), HasSubstr("Routing to Phase"));
        EXPECT_THAT(recorded("id"), IsEmpty());
    };
    expect_dropped_by({"/start Should I move house?"});
    expect_dropped_by({"switch", "y"});
}

TEST_F(Verdicts, TheRegistryNamesEachTestOnce) {
    model.on(kit::RATE_MAXIM, VETO);
    confirm_maxim();
    say({std::string("/test ") + MAXIM, "n", "n"});
    // One test came through the dialogue and one through the command, so the list ends at [02]. A
    // third entry, or one with an empty maxim, would mean that traces were listed as tests.
    EXPECT_THAT(say({"/registry"}), AllOf(HasSubstr(MAXIM), Not(HasSubstr(" \n       Verdict")),
                                          HasSubstr("[02]"), Not(HasSubstr("[03]"))));
}

TEST_F(Verdicts, TheVirtueTestIsAnIndividualsOnEitherTrackAndCanLeadIntoDialogue) {
    join_organization("ada");
    model.on(kit::RATE_MAXIM, VETO);
    // The command words are accepted in any case. The person belongs to an organization, yet the
    // individual rating is used, and no offer is made to record the result. The final y carries
    // the verdict into a dialogue.
    EXPECT_THAT(say({std::string("/TEST Virtue ") + MAXIM, "n", "y"}),
                AllOf(HasSubstr("[DECISION]: HARD_VETO\n[I_E SCORE]: 0.683"),
                      HasSubstr("Semantic Audit > "), Not(HasSubstr("record this in your graph"))));
    EXPECT_THAT(session.context_buffer.at(0), HasSubstr("returned a verdict of HARD_VETO."));
    EXPECT_EQ(session.context_buffer.at(1), "Person: I would like to discuss this.");
}

TEST_F(Verdicts, TheGraphIsSaidToBeUpdatedOnlyWhenItWas) {
    model.on(kit::RATE_MAXIM, HARMLESS);
    const auto command = std::string("/test ") + MAXIM;
    EXPECT_THAT(say({command, "y", "n", "n"}), HasSubstr("[*] Graph updated."));
    break_weights();
    // The same command and the same consent now meet a failing write, so the message must depend
    // on the outcome and not on the y.
    EXPECT_THAT(say({command, "y", "n", "n"}),
                AllOf(HasSubstr("[TEST ERROR]: "), Not(HasSubstr("Graph updated."))));
}

TEST_F(Verdicts, AMaximIsAskedForRefinedAndReconstructed) {
    EXPECT_THAT(say({"/test rights too short"}), HasSubstr("Maxim too short.\n  Usage: "));
    model.on("Rough maxim:", "I will lie whenever it suits me\nAn aside.").fail_on("THREE STEPS");
    // The person's own wording wins over the model's refinement as the maxim to test. The test
    // then fails, because no answer comes for its three steps.
    EXPECT_THAT(say({"/test", "", "lying is ok", "y", "y", "My own revision"}),
                AllOf(HasSubstr("Original       : I will lie whenever it suits me\n"),
                      HasSubstr("[MAXIM]: My own revision\n"), HasSubstr("[CI FAILURE]: ")));
}

// Sets up ada's organization with one project of hers and one of bo's, since a rule can be tested
// only when somebody else is in the graph. Tests change the scripted action through will_propose
// and confirm the rule through test_rule.
class Rules : public Verdicts {
protected:
    Rules() {
        join_organization("ada");
        kit::add_leaf(graph, "L1", "Ship it", "BOUGH_MASTERY",
                      {{"contributor", "ada"}, {"desc_text", "Ship it"}});
        kit::add_leaf(graph, "L2", "School run", "BOUGH_CARE", {{"contributor", "bo"}});
        will_propose("work nights");
    }

    // Fills both slots of the rule at once. A later call changes the action for the proposals
    // after it.
    void will_propose(std::string action) {
        model.on("slot_fills",
                 Json{{"slot_fills", {{"action", action}, {"conditions", "orders are late"}}}});
    }
    // Stops where the rule awaits confirmation. A fatal assertion needs a void function and leaves
    // just this helper, so the calling test goes on after a failure here.
    void propose() {
        say({"/propose We need a rule on working hours", "Only when orders are late.", "Go on."});
        ASSERT_NE(session.dialogue.awaiting_org_confirm, "");
    }
    // Registers the rating first, because the closing yes is what asks for it.
    std::string test_rule(const kit::Answer& rating) {
        model.on(kit::RATE_RULE, rating);
        propose();
        return say({"Yes."});
    }
    // Subtracts the two projects that the constructor adds.
    std::int64_t committed() const { return graph.count("MATCH (p:Project) RETURN count(*)") - 2; }
};

TEST_F(Rules, ARuleThatCoexistsIsCommittedOnceAndTheNextIsANewOne) {
    model.on("argument audit", "AUDIT: A premise is missing.");
    EXPECT_THAT(
        test_rule(SPARES_BO),
        AllOf(HasSubstr("Argument Audit >\nA premise is missing."), HasSubstr("[ORG COMMIT]"),
              HasSubstr("CONTRIBUTOR COHERENCE  [ada]"), HasSubstr(INTEGRATED)));
    EXPECT_EQ(committed(), 1);

    will_propose("leave early");
    // A failed audit holds nothing up: the second rule is still committed, with an empty detail in
    // its record.
    model.fail_on("argument audit");
    test_rule(SPARES_BO);
    // Two different actions in order show that nothing of the first rule was carried into the
    // second.
    EXPECT_THAT(recorded("formal_maxim"),
                ElementsAre(HasSubstr("work nights"), HasSubstr("leave early")));
    EXPECT_THAT(recorded("oic_detail"), ElementsAre("AUDIT: A premise is missing.", ""));
}

TEST_F(Rules, AnythingButAConfirmationReopensTheRule) {
    propose();
    EXPECT_THAT(say({"Not yet."}), HasSubstr("What adjustment would you like to make?"));
    will_propose("work evenings");
    // The adjustment is asked for and worked in, but the new wording waits for its own
    // confirmation, so nothing is recorded yet.
    EXPECT_THAT(say({"Make it evenings.", "Go on."}), HasSubstr("may work evenings"));
    EXPECT_THAT(recorded("id"), IsEmpty());
}

TEST_F(Rules, ARuleIsConfirmedInThePersonsOwnWords) {
    model.on(kit::RATE_RULE, SPARES_BO);
    // "Go!" confirms while "Go back a step." does not, and "correct" does not count when it is
    // negated: the whole answer matters, not one word in it.
    const std::pair<const char*, bool> answers[] = {
        {"Yeah.", true}, {"Yes, please do.", true},  {"That sounds good to me.", true},
        {"Go!", true},   {"Go back a step.", false}, {"That is not correct.", false},
    };
    for (const auto& [answer, confirms] : answers) {
        propose();
        EXPECT_EQ(say({answer}).find("What adjustment") == std::string::npos, confirms) << answer;
    }
}

TEST_F(Rules, NothingIsCommittedOrAnnouncedAfterAFailure) {
    EXPECT_THAT(test_rule(kit::Answer::failure()), HasSubstr("TRANSDUCER_ERROR"));
    // Valid JSON, but a list with a number in it, so the rights check reports an error and stops
    // the rule before it is recorded.
    kit::write_file(graph_store::group_admin_sidecar_path("User"), "[1]");
    EXPECT_THAT(test_rule(SPARES_BO), HasSubstr("[RIGHTS CHECK ERROR]: "));
    EXPECT_THAT(recorded("id"), IsEmpty());

    // The rights check has to work again, or the broken weights would never be reached and the
    // commit error would not show.
    std::filesystem::remove(graph_store::group_admin_sidecar_path("User"));
    break_weights();
    EXPECT_THAT(test_rule(SPARES_BO),
                AllOf(HasSubstr("[ORG COMMIT ERROR]: "), Not(HasSubstr("[ORG COMMIT]")),
                      Not(HasSubstr(INTEGRATED))));
    EXPECT_EQ(committed(), 0);
}

TEST_F(Rules, AnExclusionAllowsThreeAlternativesAndAFailedTestCostsNone) {
    EXPECT_THAT(test_rule(BLOCKS_BO), HasSubstr("agents fully blocked: bo"));
    EXPECT_THAT(recorded("verdict_trigger").at(0),
                HasSubstr("STRUCTURAL_EXCLUSION (IIS: True, δ="));

    EXPECT_TRUE(graph.exists("MATCH (m:ManifoldPoint) WHERE m.perspectival_ie > 0 RETURN m.id"));

    // Of the three alternatives, May and July are blocked and June gets no rating. June does not
    // count, so two attempts are used and none is marked as final.
    model.in_turn(kit::RATE_RULE, {BLOCKS_BO, kit::Answer::failure(), BLOCKS_BO});
    EXPECT_THAT(say({"Nights in May.", "Nights in June.", "Nights in July."}),
                AllOf(HasSubstr("Transduction failed: "), Not(HasSubstr("CLEARS")),
                      Not(HasSubstr("(final)")), HasSubstr(std::string(verdict::NO_ANSWER_TEXT))));
    // August is the third attempt that counts, and it ends the search.
    EXPECT_THAT(say({"Nights in August."}), HasSubstr("Maximum attempts reached (3)."));
    EXPECT_FALSE(session.alternative.awaiting_mprime);
    EXPECT_EQ(committed(), 0);
}

TEST_F(Rules, TheReportShowsTheDistanceAndANewProposalEndsTheSearch) {
    test_rule(BLOCKS_BO);
    EXPECT_THAT(say({"/report"}), HasSubstr("KS δ : 1.0000"));
    // While the search is open an ordinary line is judged as an alternative. A new proposal must
    // end that and go to phase two without adjudication.
    EXPECT_THAT(say({"/propose We need a rule on holidays", "Only in the summer."}),
                AllOf(HasSubstr("Routing to Phase 2"), Not(HasSubstr("[ADJUDICATION]"))));
}

TEST_F(Rules, TheDirectRightsTestWritesNothing) {
    model.on(kit::RATE_RULE, BLOCKS_BO);
    EXPECT_THAT(say({"/test rights Everybody works nights"}),
                HasSubstr("[DECISION]: STRUCTURAL_EXCLUSION"));
    // A rating that no model gave leaves the rule as it is, to be tried again.
    model.fail_on(kit::RATE_RULE);
    EXPECT_THAT(say({"/test rights Everybody works nights"}),
                AllOf(HasSubstr("[RIGHTS TEST ERROR]: TRANSDUCER_EMPTY: No model answered"),
                      HasSubstr(std::string(verdict::NO_ANSWER_TEXT))));
    // Counts every ManifoldPoint, traces included, which is stricter than looking for verdict
    // records alone.
    EXPECT_EQ(graph.count("MATCH (m:ManifoldPoint) RETURN count(*)") + committed(), 0);
}

}  // namespace
}  // namespace velmora::engine::cli
