/*
 * Feeds scripted lines to the conversation loop and checks what it prints, what it leaves in the
 * session and whether it ended. One say call can carry several lines, the later ones answering
 * prompts that the earlier ones raise. Session state lasts from one call to the next within a
 * test, so their order matters.
 */
#include "chat_fixture.hpp"

namespace velmora::engine::cli {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using Loop = Chat;

TEST_F(Loop, OnlyAnExitWordLeaves) {
    const std::pair<std::string, bool> cases[] = {{"EXIT", true},
                                                  {"q", true},
                                                  {"/Quit now", true},
                                                  {"exit the building now.", false},
                                                  {"/exits", false}};
    // The fourth case must find left false right after three cases that did leave, so the flag has
    // to belong to the latest say.
    for (const auto& [message, leaves] : cases) {
        say({message});
        EXPECT_EQ(left, leaves) << message;
    }
    // Option texts are expected here, yet the slash command still leaves the whole loop.
    say({"/decide", "/exit now"});
    EXPECT_TRUE(left) << "it is no option to compare";
}

TEST_F(Loop, PastesAndFragmentsAreSentOnlyOnAY) {
    session.context_buffer = {"Person: Hello"};
    EXPECT_THAT(say({"clear", "yes"}), HasSubstr("  [Input check] Send 'clear'? (y/n): "));
    EXPECT_THAT(say({"One line.\nAnother.", "n"}),
                HasSubstr("    One line. Another.\n\n  Send? (y/n): n\n  [Cancelled]"));
    EXPECT_THAT(session.context_buffer, ElementsAre("Person: Hello"));
    say({"CLEAR", "Y"});
    EXPECT_TRUE(session.context_buffer.empty());
}

TEST_F(Loop, APhraseThatNamesATrackSelectsIt) {
    // Starting from phase two lets the check for Opening show that a switch resets the phase.
    session.dialogue.return_to_phase_two();
    say({"switch to individual", "y"});
    EXPECT_EQ(session.track, Track::Individual);
    EXPECT_EQ(session.dialogue.current_phase, Phase::Opening);
    EXPECT_THAT(say({"switch", "y", "/start I need some advice"}),
                AllOf(HasSubstr("Switched to the Org (Rights) track."),
                      HasSubstr("[*] /start is only available in Individual mode.")));
}

TEST_F(Loop, APremiseIsSettledOnlyByAgreement) {
    // The premise is put back before each answer, so the single settled entry comes from the
    // second answer alone.
    for (const auto* answer : {"That is unfair.", "Yes, that is fair."}) {
        session.dialogue.pending_ratify_premise = "Trust matters";
        say({answer});
    }
    EXPECT_THAT(session.dialogue.stored_data.settled_premises, ElementsAre("Trust matters"));
}

TEST_F(Loop, AShortOpeningIsComposedLineByLine) {
    EXPECT_THAT(say({"/start", "Forget this", " .Cancel "}), HasSubstr("[COMPOSE]: Cancelled."));
    EXPECT_TRUE(session.context_buffer.empty());

    model.on("", "What would you promise?");
    say({"/start help me", "I owe money.", "", "I cannot pay.", ".SEND"});
    EXPECT_EQ(session.context_buffer.at(0), "Person: I owe money. I cannot pay.");
    EXPECT_EQ(session.dialogue.current_phase, Phase::Analysis);
}

TEST_F(Loop, ARuleNeedsSomebodyElseInTheGraph) {
    join_organization("ada");
    EXPECT_THAT(say({"/propose Everybody works nights"}), HasSubstr("The graph is not yet ready"));
    // The refusal comes before the model is asked anything.
    EXPECT_TRUE(model.calls().empty());
}

}  // namespace
}  // namespace velmora::engine::cli
