/*
 * Feeds messages straight to process_turn on a session in memory and checks the answer, the
 * session state and the graph after them. The fixture joins a scripted model, a seeded graph and a
 * session on that graph; the derived one adds two parties and the organization mode. Tests change
 * single model answers or open a question by hand, then send the lines that should meet it. State
 * builds up from line to line within a test, so the order of the calls is part of what is checked.
 */
#include "web/dialogue/turn.hpp"

#include <gmock/gmock.h>

#include "engine/groups/group_brief.hpp"
#include "engine/groups/precedents.hpp"
#include "engine/verdict/track_notes.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/dialogue/script.hpp"
#include "web/dialogue/suggested_ends.hpp"

namespace velmora::web::dialogue {
namespace {

using engine::Track;
using engine::Verdict;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

class DialogueTurn : public testing::Test {
protected:
    // The session takes its path from graph, which works because graph is declared first and so is
    // already built here.
    explicit DialogueTurn(std::string mode = "individual", std::string tag = "")
        : session({.velmora_mode = mode, .contributor_tag = tag, .active_db = graph.db_path()}) {
        script_dialogues(model);
    }
    // The body runs before the members are destroyed, so graph and session still exist while the
    // graphs are closed.
    ~DialogueTurn() override { close_graphs(); }

    /// The answer to the last line.
    TurnResponse say(std::initializer_list<std::string_view> lines) {
        TurnResponse answer;
        for (const auto line : lines) answer = process_turn(session, line);
        return answer;
    }
    // The first two lines lead to a proposed maxim in phase 2, the yes moves it to phase 3, and
    // the last line has it tested.
    TurnResponse test_promise() { return say({DILEMMA, "I gave my word.", "yes", "Go on."}); }

    kit::ScriptedProvider model;
    KuzuDriver graph = kit::seeded_graph();
    sessions::VelmoraSession session;
    // Refers into session and must stay declared after it.
    sessions::DialogueState& state = session.dialogue_state;
};

TEST_F(DialogueTurn, AnOfferStaysOpenUntilItIsAnswered) {
    const auto verdict = test_promise();
    EXPECT_EQ(verdict.verdict, Verdict::Approved);
    EXPECT_TRUE(verdict.affirmed && verdict.ledger_draft);
    EXPECT_EQ(session.last_verdict.value().latent_end, "to be trusted");
    // The scripted STRENGTHEN becomes the value 0.5.
    EXPECT_EQ(session.last_transduction.value().ratings.at(0).v, 0.5);
    EXPECT_EQ(session.context_buffer.back(),
              fmt::format("[DETERMINATION]: APPROVED | Maxim: \"{}\"", MAXIM));

    // A reply that is neither yes nor no gets the question again and leaves the offer open, so the
    // no after it still has something to decline.
    EXPECT_THAT(say({"Hm, what would that mean?"}).response, StartsWith("Just to confirm"));
    EXPECT_EQ(say({"no"}).phase, 1);
    // Six messages have gone in by now, yet the buffer holds two entries: it is no log of every
    // message.
    EXPECT_EQ(session.context_buffer.size(), 2U);
    EXPECT_EQ(graph.count("MATCH (b:PersonalEnd) RETURN count(b)"), 0);
}

TEST_F(DialogueTurn, TheSandboxIsOfferedNothing) {
    session.set_track(Track::Test);
    const auto verdict = test_promise();
    EXPECT_EQ(verdict.verdict, Verdict::Approved);
    // Without an offer to wait for, the approval takes the dialogue straight back to phase 1.
    EXPECT_EQ(verdict.phase, 1);
    EXPECT_FALSE(state.questions.get<sessions::GraphOffer>() || verdict.ledger_draft ||
                 session.last_transduction);
}

TEST_F(DialogueTurn, AVetoReturnsToPhaseTwoAndTheSameMaximIsNotRatedAgain) {
    // Replaces the answer that the fixture scripted, so it must come before the first test of the
    // maxim.
    model.on(kit::RATE_MAXIM, kit::three_roots_destroyed());
    const auto veto = test_promise();
    EXPECT_EQ(veto.verdict_label, "Contradiction in Conception");
    EXPECT_EQ(veto.phase, 2);

    // Counted after the first veto. The scripted analysis proposes the same maxim again, so the
    // second veto must come from the rating already held, with no further model call.
    const auto rating_calls = model.calls(kit::RATE_MAXIM).size();
    EXPECT_EQ(say({"I gave my word.", "yes", "Go on."}).verdict, Verdict::HardVeto);
    EXPECT_EQ(model.calls(kit::RATE_MAXIM).size(), rating_calls);
}

TEST_F(DialogueTurn, AFailedRatingIsNoApprovalAndHasNoScore) {
    model.fail_on(kit::RATE_MAXIM);
    const auto answer = test_promise();
    EXPECT_EQ(answer.verdict, Verdict::TransducerError);
    // One condition covers all three, so a score, an impact list or an offer would each fail the
    // test.
    EXPECT_FALSE(answer.ie_score || answer.impact_list ||
                 state.questions.get<sessions::GraphOffer>());
    // The attempt is still recorded, with a null score in place of a number.
    EXPECT_EQ(graph.count("MATCH (p:MetabolicPulse) WHERE p.ie_score IS NULL RETURN count(p)"), 1);

    // The maxim waits where it was, and the next message tests it again as it is.
    EXPECT_EQ(answer.phase, 3);
    model.on(kit::RATE_MAXIM, kit::ratings({{"ROOT_CONNECTION", "STRENGTHEN"}}));
    const auto again = say({"Run the test."});
    EXPECT_EQ(again.verdict, Verdict::Approved);
    // The end named by the earlier analysis is kept through the failed attempt and reaches the
    // second verdict.
    EXPECT_EQ(session.last_verdict.value().latent_end, "to be trusted");
}

TEST_F(DialogueTurn, ARatingThatNoModelGaveIsNotTheMaximsFault) {
    // The cases differ in how far the answer got. A failed call and an answer cut off midway both
    // count as no answer, prose counts as unreadable, and a well-formed rating with the word
    // SHATTER gets the general error text.
    const std::vector<std::pair<kit::Answer, std::string_view>> cases{
        {kit::Answer::failure(), engine::verdict::NO_ANSWER_TEXT},
        {kit::Answer::cut_off(R"({"impacts": [{"id": "ROOT_REASON")"),
         engine::verdict::NO_ANSWER_TEXT},
        {"I would rather not rate this.", engine::verdict::UNREADABLE_RATINGS_TEXT},
        {kit::ratings({{"ROOT_REASON", "SHATTER"}}), engine::verdict::TRANSDUCER_ERROR_TEXT},
    };
    for (const auto& [answer, shown] : cases) {
        model.on(kit::RATE_MAXIM, answer);
        // Ratings are remembered for a maxim, and all cases test the same one, so each case gets a
        // session without a past.
        sessions::VelmoraSession fresh({.active_db = graph.db_path()});
        TurnResponse verdict;
        for (const auto* line : {DILEMMA, "I gave my word.", "yes", "Go on."}) {
            verdict = process_turn(fresh, line);
        }
        EXPECT_EQ(verdict.verdict, Verdict::TransducerError) << answer.text;
        EXPECT_THAT(verdict.response, HasSubstr(std::string(shown))) << answer.text;
    }
}

TEST_F(DialogueTurn, ATestThatEndsEarlyGivesNoVerdict) {
    model.on(TRIAGE, "CONTEXT");
    // Puts the session directly before the test of a maxim. The triage answer then turns the
    // message into context, and the turn returns to phase 2 before anything is rated.
    state.moral.current_phase = engine::phases::Phase::Verification;
    state.moral.in_maxim_discovery = true;
    state.moral.stored_data.formal_maxim = MAXIM;

    const auto answer = say({"Go on."});
    EXPECT_EQ(answer.response, "Acknowledged. The Mirror has integrated context.");
    EXPECT_EQ(answer.phase, 2);
    EXPECT_FALSE(answer.verdict || session.last_verdict ||
                 state.questions.get<sessions::GraphOffer>());
    // In contrast to a failed rating, a test that never got as far as one leaves no pulse in the
    // graph.
    EXPECT_EQ(graph.count("MATCH (p:MetabolicPulse) RETURN count(p)"), 0);
}

TEST_F(DialogueTurn, SmallTalkEndsWhereTheDialogueBegins) {
    EXPECT_EQ(say({"hello"}).phase, 1);
    EXPECT_THAT(say({DILEMMA, "It is our policy."}).response, HasSubstr("[Track note: "));
    // The greeting that left phase 1 untouched before is handled as a turn of the dialogue now
    // that one is under way.
    EXPECT_EQ(say({"hello"}).depth, 2);

    // The session began in this mode, yet the command still takes the dialogue back to phase 1.
    EXPECT_EQ(say({"Switch to Individual"}).phase, 1);
    EXPECT_EQ(session.track(), Track::Individual);
    // With no track named, the reply shows a track to choose.
    EXPECT_THAT(say({"switch"}).response, HasSubstr("Org (Rights)"));
}

TEST_F(DialogueTurn, AnOpenQuestionTakesTheNextMessageOnly) {
    // OK takes the restated wording and n keeps the original. Other text becomes the maxim itself,
    // even when it reads like a command, so "switch to org" is tested as a maxim here and changes
    // no track.
    for (const auto& [reply, tested] : {std::pair{"OK", "One ought to be restated"},
                                        {"n", "I may be original"},
                                        {"switch to org", "switch to org"}}) {
        // A reply closes the question, so each round has to ask it again.
        state.questions.ask(sessions::Restatement{"I may be original", "One ought to be restated"});
        say({reply});
        EXPECT_EQ(session.last_verdict.value().formal_maxim, tested);
    }
    // An approval leaves an offer open; this declines it before the next question is asked.
    say({"no"});

    state.questions.ask(sessions::SearchConsent{"tenancy law"});
    // The message does not answer the question, so the question closes without a consent being
    // stored and the message does its ordinary work of opening a dialogue.
    EXPECT_EQ(say({DILEMMA}).phase, 2);
    EXPECT_FALSE(state.questions.is_open<sessions::SearchConsent>() ||
                 session.graph_search_consent);

    session.personal_brief = "A gardener.";
    // The session keeps a consent once given, so the case that expects none comes first. A nope
    // closes the question and stores nothing, while Sure stores true and never stores false.
    for (const auto& [reply, consent] : {std::pair<const char*, std::optional<bool>>{"nope", {}},
                                         {"Sure", true},
                                         {"never", false}}) {
        state.questions.ask(sessions::SearchConsent{"tenancy law"});
        say({reply});
        EXPECT_EQ(session.graph_search_consent, consent);
        EXPECT_FALSE(state.questions.is_open<sessions::SearchConsent>()) << reply;
    }
}

TEST_F(DialogueTurn, QuestionsOpenAtOnceTakeTheirMessagesInTurn) {
    state.questions.ask(sessions::GraphOffer{.maxim = MAXIM});
    state.questions.ask(sessions::SearchConsent{"tenancy law"});
    // The search question takes this message although the offer was asked first. As no answer to
    // it, the message closes that question and then runs as a command; the offer is not touched
    // until the next line.
    say({"switch to org"});
    EXPECT_FALSE(state.questions.is_open<sessions::SearchConsent>());
    EXPECT_EQ(session.track(), Track::Organization);
    EXPECT_THAT(say({"perhaps"}).response, StartsWith("Just to confirm"));
    EXPECT_EQ(say({"no"}).response, "Understood. The verdict stands as recorded.");
    EXPECT_FALSE(state.questions.is_open<sessions::GraphOffer>());
}

// Speaks as ann on a graph where bob is the other party, so a rule can be weighed against someone
// who is not in the dialogue.
class OrgTurn : public DialogueTurn {
protected:
    // The base class is built first, so graph is ready to be filled here.
    OrgTurn() : DialogueTurn("organization", "ann") { seed_two_parties(graph); }

    // The dilemma opens the briefing and ready closes it; the other three lines supply the rule
    // until its summary is shown.
    TurnResponse reach_summary() {
        return say({DILEMMA, "ready", "We want night shifts.", "As the manager.", "Carl can."});
    }
    // The yes accepts the summary and the last line runs the test, which ends in an exclusion
    // unless the rating was replaced beforehand.
    TurnResponse test_rule() {
        reach_summary();
        return say({"yes", "Go on."});
    }
};

TEST_F(OrgTurn, AFailedCaptureKeepsTheGroupsBriefAndTheBriefingOpen) {
    engine::groups::save_group_brief(graph, {"Bob's account.", {"bob"}}).or_throw();
    // With a group brief on file, the capture uses this prompt and not FINALIZE. Its first answer
    // is blank, which counts as a failure, and its second is usable.
    model.in_turn("running consolidated briefing", {" ", "Both. [CONTESTED: nights] "})
        .fail_on(COMPLETENESS);

    const auto failed = say({DILEMMA, "READY"});
    EXPECT_THAT(failed.response, StartsWith("The reasoning engine is unavailable"));
    EXPECT_TRUE(failed.briefing_active);
    // Bob's text is still there: a failed capture does not overwrite the brief that it set out to
    // merge.
    EXPECT_EQ(engine::groups::load_group_brief(graph)->value().content, "Bob's account.");

    EXPECT_FALSE(say({"ready"}).briefing_active);
    // The claim is stored with its mark but without the trailing space of the answer.
    EXPECT_THAT(state.contested_claims, ElementsAre("Both. [CONTESTED: nights]"));
    // The failed completeness check does not hold the briefing open, but the check is not counted
    // as done.
    EXPECT_FALSE(state.gca_completed);
}

TEST_F(OrgTurn, OnlyTheSuggestedEndsThatWereWrittenAreListed) {
    // Three blocks, each flawed or plain in its own way: Bob is written with a capital, Fly names
    // no bough, and Read is complete.
    model.on(COMPLETENESS,
             "PARTY: Bob\nEND NAME: Sleep\nBOUGH: BOUGH_VITALITY\n\nPARTY: bob\nEND NAME: Fly\n\n"
             "PARTY: bob\nEND NAME: Read\nBOUGH: BOUGH_UNDERSTANDING");
    EXPECT_THAT(say({DILEMMA, "ready"}).response,
                HasSubstr("\n2. [AI-SUGGESTED — bob] Fly → ?\n   \n   Why suggested: \n3. "));
    EXPECT_THAT(say({"the first"}).response, StartsWith("Please type the item numbers"));
    // Number 1 is picked twice but written once, 2 has no bough to be wired to, and 9 is not on
    // the list, so Sleep alone is declared.
    EXPECT_THAT(say({"1,2 and 1 9"}).response, HasSubstr("declarations): Sleep (bob).\n\n"));
    // The two seeded leaves and Sleep.
    EXPECT_EQ(graph.count("MATCH (p:Project) RETURN count(p)"), 3);

    // Case and hyphen are evened out, and the full match finance_team wins over the shorter
    // finance.
    EXPECT_EQ(normalize_party("Finance-Team", {"finance", "finance_team"}), "finance_team");
}

TEST_F(OrgTurn, ASummaryIsAnsweredByConsentOrCorrection) {
    reach_summary();
    ASSERT_TRUE(state.readiness.readiness_surfaced);
    // None of the typed lines names a kind of organization; the scripted briefing speaks of a
    // co-op.
    EXPECT_EQ(state.readiness.org_type, "cooperative");

    model.on(ORG_ANALYSIS, rule_analysis("offer night shifts"));
    // The message contains the word ready but objects, so it must count as a correction and
    // withdraw the summary.
    EXPECT_EQ(say({"That is wrong, I am not ready."}).phase, 2);
    EXPECT_FALSE(state.readiness.readiness_surfaced);

    // Consent is recognised with a typographic apostrophe too.
    EXPECT_TRUE(say({"Carl can.", "Let’s go"}).org_phase3_ready);
    EXPECT_THAT(state.moral.stored_data.formal_maxim.value(), HasSubstr("offer night shifts"));
}

TEST_F(OrgTurn, ARuleThatWasShownCanBeCorrectedBeforeItsSummary) {
    // One line short of reach_summary, so a rule is in the making but no summary has been shown.
    say({DILEMMA, "ready", "We want night shifts.", "As the manager."});
    auto proposal = rule_analysis("offer night shifts");
    proposal["move"] = "CONFIRM";
    proposal["candidate_maxim"] = "Managers may offer night shifts when orders pile up";
    model.on(ORG_ANALYSIS, proposal);
    say({"Carl does not mind."});
    // The new analysis says offer, but the message corrected nothing, so the action filled in
    // earlier stands.
    EXPECT_EQ(state.moral.org_slots.action, "require night shifts");

    EXPECT_THAT(say({"Change it to an offer."}).response, StartsWith("The proposed rule is"));
    model.on(ORG_ANALYSIS, rule_analysis("pay for night shifts"));
    say({"Still wrong: we pay for them."});
    // This message is a correction of the rule shown, and now the action from the analysis
    // replaces the stored one.
    EXPECT_EQ(state.moral.org_slots.action, "pay for night shifts");
}

TEST_F(OrgTurn, AFailedTestOfAnAlternativeCostsNoAttemptAndThreeRealOnesEndTheSearch) {
    const auto exclusion = test_rule();
    EXPECT_EQ(exclusion.verdict, Verdict::StructuralExclusion);
    // The audit is passed on without the label that the model put in front.
    EXPECT_EQ(exclusion.argument_audit, "It assumes that nobody has children.");
    EXPECT_THAT(engine::groups::load_org_precedents("ann"), HasSubstr("agent(s) bob lost all"));

    model.fail_on(kit::RATE_RULE);
    const auto unanswered = say({"Only on Mondays."});
    EXPECT_EQ(unanswered.verdict, Verdict::TransducerError);
    EXPECT_EQ(unanswered.response, engine::verdict::NO_ANSWER_TEXT);
    model.on(kit::RATE_RULE, kit::ratings({{"BOUGH_CARE", "DESTROY"}}));
    const auto unworded = say({""});
    EXPECT_EQ(unworded.verdict, Verdict::TransducerError);
    EXPECT_EQ(unworded.response, engine::verdict::TRANSDUCER_ERROR_TEXT);
    // The two turns that ended in an error were not counted. These are the first and second real
    // attempts, and the last of them gives no verdict yet; the third, below, ends the search with
    // a conflict.
    EXPECT_FALSE(say({"Only on Mondays.", "Only in June."}).verdict);
    EXPECT_EQ(say({"Only in May."}).verdict, Verdict::RightsConflict);

    // The rule that failed is no longer there to be confirmed.
    EXPECT_EQ(say({"yes"}).phase, 2);
}

TEST_F(OrgTurn, AFailedRatingSetsNoPrecedent) {
    model.fail_on(kit::RATE_RULE);
    const auto answer = test_rule();
    EXPECT_EQ(answer.verdict, Verdict::TransducerError);
    EXPECT_FALSE(answer.ie_score || session.last_verdict.value().rights_result);
    // After a rating that worked, the same steps leave a precedent naming bob; here there is
    // nothing to learn from.
    EXPECT_EQ(engine::groups::load_org_precedents("ann"), "");
    EXPECT_FALSE(state.readiness.readiness_surfaced);
}

}  // namespace
}  // namespace velmora::web::dialogue
