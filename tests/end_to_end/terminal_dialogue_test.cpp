/*
 * These tests hold a live conversation with zeq_main step by step, so that they can interrupt it,
 * close its input or check a reply before going on. The fixture scripts a model that proposes one
 * maxim and rates it as failing, and bring_dilemma walks a chat up to that rating. The answer
 * helper waits for a prompt, sends a line and returns what was shown before that prompt, so a
 * command's output is read from the next answer or wait_for.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/process/process.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/provider_server.hpp"
#include "kit/provider/ratings.hpp"

namespace velmora {
namespace {

using kit::ratings;
using testing::HasSubstr;
using testing::Not;

constexpr char MODE[] = ">>> Mode: ";
// The leading newline ties the match to a prompt at the start of a line.
constexpr char PERSON[] = "\nPerson > ";
constexpr char GOODBYE[] = "Connection closed. Coherence maintained. Goodbye.";
constexpr char DILEMMA[] = "Should I make a promise I cannot keep?";
constexpr char MAXIM[] = "One may promise falsely when in need";

class TerminalDialogue : public testing::Test {
protected:
    // Every test starts from this script; a test may add to it or hold an answer before it starts
    // the program.
    TerminalDialogue() {
        kit::propose_maxim(model, MAXIM).on(kit::RATE_MAXIM, kit::three_roots_destroyed());
    }

    kit::Command command() const { return {kit::program("zeq_main"), {}, model.environment()}; }

    /// From the mode menu to the maxim's test.
    static void bring_dilemma(kit::TerminalProcess& chat) {
        chat.answer(MODE, "I");
        for (const auto* line : {DILEMMA, "I need the money for rent.", "yes", "yes"}) {
            chat.answer(PERSON, line);
        }
    }
    static void expect_hibernation(kit::TerminalProcess& chat) {
        chat.press_ctrl_c();
        chat.wait_for("[USER INTERRUPT]: System hibernating.");
        chat.wait_for(GOODBYE);
        EXPECT_EQ(chat.wait_for_exit(), 0);
    }

    kit::ProviderServer model;
};

TEST_F(TerminalDialogue, AVerdictFromAnEmptyHomeOutlivesCtrlCAndARestart) {
    kit::TerminalProcess first(command());
    bring_dilemma(first);
    EXPECT_THAT(first.wait_for(PERSON), HasSubstr("│ STATUS: HARD_VETO"));
    expect_hibernation(first);

    // A second process with the same command must find the verdict that the interrupted one
    // stored.
    kit::TerminalProcess second(command());
    second.answer(MODE, "I");
    second.answer(PERSON, "/report");
    // The text returned here is the reply to /report; the reply to /registry is read by the
    // wait_for below.
    EXPECT_THAT(second.answer(PERSON, "/registry"),
                AllOf(HasSubstr("HARD_VETO"), HasSubstr(MAXIM)));
    EXPECT_THAT(second.wait_for(PERSON), AllOf(HasSubstr("Contrary to Right"), HasSubstr(MAXIM)));
    // End of input must lead to the same goodbye and exit code 0 as Ctrl-C does.
    second.end_input();
    second.wait_for(GOODBYE);
    EXPECT_EQ(second.wait_for_exit(), 0);
}

TEST_F(TerminalDialogue, CtrlCDuringAModelCallSaysGoodbyeAndApprovesNothing) {
    // The rating is held back so that the program is still waiting for it when the interrupt
    // comes.
    model.hold(kit::RATE_MAXIM);
    kit::TerminalProcess chat(command());
    bring_dilemma(chat);
    // Without this wait, Ctrl-C could arrive before the call was made and the test would miss the
    // case it is for.
    model.wait_for_calls(kit::RATE_MAXIM);
    expect_hibernation(chat);

    const auto graph = graph_store::get_driver("~/.zeq-kg/User.db");
    // The count is exact, so a project added by the interrupted test would fail here.
    EXPECT_EQ(graph.count("MATCH (p:Project) RETURN count(*)"), 3);
    EXPECT_FALSE(graph.exists("MATCH (m:ManifoldPoint {verdict: 'APPROVED'}) RETURN m.id"));
}

TEST_F(TerminalDialogue, ARuleThatBlocksSomebodyIsNotCommittedAndANarrowerOneClears) {
    {
        const auto graph = kit::seeded_graph("shared.db");
        kit::add_leaf(graph, "L1", "Ship it", "BOUGH_MASTERY", {{"contributor", "ada"}});
        kit::add_leaf(graph, "L2", "School run", "BOUGH_CARE", {{"contributor", "bo"}});
    }
    // The first rule is rated DESTROY on BOUGH_CARE, where bo has a leaf, so bo is blocked. The
    // narrower rule gets only STRAIN and clears.
    model
        .on("slot_fills",
            R"({"slot_fills": {"action": "work nights", "conditions": "it is busy"}})")
        .in_turn(kit::RATE_RULE,
                 {ratings({{"BOUGH_CARE", "DESTROY"}}), ratings({{"BOUGH_CARE", "STRAIN"}})});

    kit::TerminalProcess chat(command());
    chat.answer(MODE, "O");
    chat.answer(">>> Organisation: ", "1");
    chat.answer(">>> Who are you? ", "ada");
    for (const auto* line :
         {"/propose Everybody works nights", "When it is busy.", "Go on.", "yes"}) {
        chat.answer(PERSON, line);
    }
    EXPECT_THAT(chat.answer(PERSON, "Only volunteers should work nights."),
                HasSubstr("STRUCTURAL_EXCLUSION — IIS, agents fully blocked: bo"));
    EXPECT_THAT(chat.answer(PERSON, "exit"), HasSubstr("M’ CLEARS — IIS DISSOLVED"));
    EXPECT_EQ(chat.wait_for_exit(), 0);
    // Both wordings contain "nights", so this one query shows that neither rule became a project.
    EXPECT_FALSE(graph_store::get_driver("~/.zeq-kg/shared.db")
                     .exists("MATCH (p:Project) WHERE p.desc_text CONTAINS 'nights' RETURN p.id"));
}

TEST_F(TerminalDialogue, WithoutCredentialsItSaysWhatToSetAndNeverApproves) {
    // The command is built without the model's environment, so the program starts with no provider
    // set up.
    kit::TerminalProcess chat({kit::program("zeq_main")});
    bring_dilemma(chat);
    // The maxim is also sent straight to /test, so both ways to a verdict are tried without
    // credentials.
    chat.answer(PERSON, std::string("/test ") + MAXIM);
    chat.answer(PERSON, "exit");
    EXPECT_EQ(chat.wait_for_exit(), 0);
    EXPECT_THAT(chat.output(), AllOf(HasSubstr("GOOGLE_APPLICATION_CREDENTIALS"),
                                     Not(HasSubstr("APPROVED")), Not(HasSubstr("│ STATUS: "))));
}

}  // namespace
}  // namespace velmora
