/*
 * Plays whole mediation sessions with a scripted person and a prepared model reply. A run first
 * picks two parties, or a pending session when a tag is given, then asks the model for a proposal
 * and puts it to the vote. The tests check three results: the terminal output, the prompts in
 * `asked` and the session stored in the graph. The stored session is what lets one run continue
 * another.
 */
#include "vantage/terminal_mediation.hpp"

#include "kit/sandbox.hpp"
#include "kit/scripted_terminal.hpp"
#include "vantage/web_mediation.hpp"
#include "vantage/workplace.hpp"

namespace velmora::vantage {
namespace {

using testing::HasSubstr;
using testing::Not;

class TerminalMediation : public Workplace {
protected:
    // The porters' two entries cannot be mediated, one for its verdict and one for its empty text,
    // so two parties remain to choose from.
    TerminalMediation() {
        add_maxim("managers", "Spend less", "ASYMMETRIC");
        add_maxim("nurses", "Rest is owed", "COEXISTS");
        add_maxim("porters", "Work them harder", "STRUCTURAL_EXCLUSION");
        add_maxim("porters", "", "APPROVED");
        always_answer("ANTAGONISM TYPE: PRODUCTIVE\n\n  BRIDGE MAXIM: Share the nights\n");
    }

    std::string run(std::initializer_list<std::string> script, std::string_view tag = "") {
        kit::ScriptedTerminal terminal(script);
        mediation_session(graph, model, terminal, tag);
        // An answer left over means a prompt was missing; one prompt too many would throw
        // EndOfInput instead.
        EXPECT_TRUE(terminal.finished());
        return terminal.output();
    }

    // The id is made from the fake clock's start time in seconds, so it is known in advance.
    MediationSession session() const { return stored("MED_1741356309"); }

    kit::FakeClock clock;
};

TEST_F(TerminalMediation, ARejectionInformsTheRoundThatReachesConsensus) {
    // "accept" is not the letter asked for and counts as a rejection, with the next answer as its
    // reason. In round two case and blanks are ignored, and an edit left empty accepts the wording
    // as it stands.
    const auto shown = run({"1", "1", "a", "accept", "Too costly", "A", " e ", ""});
    EXPECT_THAT(shown, AllOf(HasSubstr("CONSENSUS REACHED — Round 2"),
                             HasSubstr("/test Share the nights"), Not(HasSubstr("porters"))));
    EXPECT_THAT(asked.at(0),
                AllOf(HasSubstr("WHAT NURSES YIELDS"), Not(HasSubstr("Prior rejection"))));
    EXPECT_THAT(asked.at(1), HasSubstr("proposal):\nmanagers: Too costly\n\nSTEP 1"));
    EXPECT_TRUE(session().status.is(MediationStatus::Accepted));
    EXPECT_EQ(session().rejection_reason_b, "Too costly");
    EXPECT_FALSE(session().phase.has_value());
}

TEST_F(TerminalMediation, WhoeverAcceptedVotesAgainOnAnEditedWording) {
    // An edit cancels the first party's earlier vote, so that party answers again: first by
    // rejecting, which opens round two, then by accepting "Draw lots".
    const auto shown = run({"1", "1", "a", "e", "Nurses take the nights", "r", "Never agreed",  //
                            "a", "e", "Draw lots", "a"});
    EXPECT_THAT(shown, HasSubstr("CONSENSUS REACHED — Round 2"));
    EXPECT_EQ(session().current_candidate, "Draw lots");
    EXPECT_EQ(session().rejection_reason_a, "Never agreed");
}

TEST_F(TerminalMediation, FiveRoundsWithoutConsensusCloseTheSession) {
    EXPECT_THAT(
        run({"1", "1", "a", "r", "", "a", "r", "", "a", "r", "", "a", "r", "", "a", "r", ""}),
        HasSubstr("ROUND LIMIT REACHED (5 rounds)"));
    // The model is asked once per round, and no sixth proposal is requested after the last
    // rejection.
    EXPECT_EQ(asked.size(), 5U);
    EXPECT_TRUE(session().status.is(MediationStatus::Closed));
}

TEST_F(TerminalMediation, ABadChoiceStoresNothing) {
    EXPECT_THAT(run({"one"}), HasSubstr("Invalid input."));
    // The party chosen first is not offered again, so the second list has one entry and 2 is out
    // of range.
    EXPECT_THAT(run({"1", "2"}), HasSubstr("Invalid selection."));
    EXPECT_EQ(graph.count("MATCH (m:MediationSession) RETURN count(m)"), 0);
}

TEST_F(TerminalMediation, NothingIsPutToTheVoteWhenNothingWasProposed) {
    // The proposal must stand on the same line as its label; text on the next line does not count.
    for (const auto* reply : {"", " \n", "BRIDGE MAXIM:\nOn the next line"}) {
        always_answer(reply);
        EXPECT_THROW(run({"1", "1", "a", "a"}), std::runtime_error);
    }
    // A truncated reply can still hold a usable-looking proposal, so the cut itself must be the
    // reason to refuse it.
    cut_off = true;
    always_answer("ANTAGONISM TYPE: PRODUCTIVE\n\n  BRIDGE MAXIM: Share the ni");
    EXPECT_THROW(run({"1", "1", "a", "a"}), std::runtime_error) << "cut off";
    // The session was stored before the model was asked, and a failed reply leaves it open without
    // a candidate.
    EXPECT_TRUE(session().status.is(MediationStatus::Open));
    EXPECT_EQ(session().current_candidate, "");
}

TEST_F(TerminalMediation, AFailedSaveEndsTheRun) {
    // The graph disappears while the model is answering, so the save that follows the reply is the
    // step that fails.
    answer = [&](std::string_view) { return database::remove_database(graph.path()), "Share"; };
    EXPECT_THROW(run({"1", "1", "a", "a"}), std::runtime_error);
}

TEST_F(TerminalMediation, AnInterruptedSessionIsResumedByEachPartyInTurn) {
    // The script ends at the first vote, after the session has been stored, which leaves it to be
    // resumed.
    EXPECT_THROW(run({"1", "1"}), EndOfInput);
    const auto on_the_web = create_web_mediation_session(graph, "managers", "nurses");
    ASSERT_TRUE(join_web_mediation_session(graph, on_the_web, "nurses").ok);
    // The nurses also belong to the web session, but that one is not offered in the terminal.
    EXPECT_EQ(get_pending_mediation_sessions(graph, "nurses")->size(), 1U);

    // With a tag, the first answer picks the pending session and the run ends once that party has
    // had its turn.
    EXPECT_THAT(run({"1", "r", "Unsafe"}, "nurses"), HasSubstr("nurses ↔ managers  (Round 2)"));
    EXPECT_THAT(run({"1", "a"}, "managers"), HasSubstr("Session now awaits nurses’s response."));
    EXPECT_THAT(asked.back(), HasSubstr("\nnurses: Unsafe\n"));
    run({"1", "e", "Draw lots"}, "nurses");
    EXPECT_EQ(session().round, 4);
    EXPECT_EQ(session().current_candidate, "Draw lots");
    // The edited wording is not yet agreed: it waits for the other party's vote in a later run.
    EXPECT_TRUE(session().status.is(MediationStatus::DirectEditPending));
}

}  // namespace
}  // namespace velmora::vantage
