/*
 * Exercises the steps that take in a person's first words: classifying the utterance, spotting a
 * wish to change the graph, answering small talk, extracting facts and asking an opening question.
 * A test that needs a language model puts a scripted provider in scope, and the functions reach it
 * without being handed it. Replies are keyed by a fragment of the prompt, so a reply that arrives
 * also proves what the prompt contained. A call with no matching script fails, which is how the
 * fallback texts are reached.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/phases/casual.hpp"
#include "engine/phases/phase_one.hpp"
#include "engine/phases/structural_intent.hpp"
#include "engine/phases/triage.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/layout.hpp"

namespace velmora::engine::phases {
namespace {

using inference::CallType;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

TEST(Triage, PatternsDecideWithoutAModel) {
    using enum UtteranceType;
    // Concepts come back lowercased and without quotes, so 'Gardening' yields "gardening". A lone
    // moral word scores 0.25, while a worded rule such as "no member shall" scores 0.9. The last
    // two rows are long inputs, the first of 30,004 characters: structural words like "add" and
    // "track" lie scattered in them, and they must still come out as Moral.
    const struct {
        std::string said;
        UtteranceType type;
        double confidence;
        Texts concepts;
    } cases[] = {
        {"Add 'Gardening' to the graph, should I?", Structural, 0.95, {"gardening"}},
        {"I want to start a new project called Garden Renewal",
         ProjectInitiation,
         0.95,
         {"garden renewal"}},
        {"Let's start a project", ProjectInitiation, 0.95, {}},
        {"Is it true that the library is closing?",
         FactualClaim,
         0.9,
         {"that the library is closing"}},
        {"Can you confirm whether it was published?", FactualClaim, 0.9, {"unspecified claim"}},
        {"We ran the CI test on it", Moral, 0.25, {}},
        {"What is my duty here?", Moral, 0.25, {}},
        {"Our policy: no member shall shirk a duty", Moral, 0.9, {}},
        {"Should I believe in God?", Epistemic, 0.25, {}},
        {"What is the capital of France?", Casual, 0.85, {}},
        {text::repeat("we add a little and track it, ", 1000) + "duty", Moral, 0.25, {}},
        {"add" + text::repeat(" ", 5000) + "a graph of my duty", Moral, 0.25, {}},
    };
    kit::ScriptedProvider model;
    for (const auto& [said, type, confidence, concepts] : cases) {
        SCOPED_TRACE(said.substr(0, 60));
        const auto result = classify_utterance_type(said);
        EXPECT_EQ(result.classification, type);
        EXPECT_EQ(result.confidence, confidence);
        EXPECT_EQ(result.extracted_concepts, concepts);
    }
    EXPECT_EQ(classify_utterance_type("Should I believe it?").epistemic_tier,
              EpistemicTier::Committal);
    // A model was available throughout, so an empty call list shows that the patterns settled
    // these utterances by themselves.
    EXPECT_TRUE(model.calls().empty());
}

TEST(Triage, AModelOnlyAddsToTheScores) {
    constexpr auto NOTHING = "No structural, moral, or epistemic indicators detected";
    // The model's confidence enters the score multiplied by three: 0.8 gives 2.40 and 0.9 gives
    // 2.70. Zero, a negative number, a string in place of a number and a failed call add nothing,
    // so the reasoning stays as if no model had been asked.
    const std::pair<kit::Answer, const char*> cases[] = {
        {R"({"type": "MORAL", "confidence": 0.8})",
         "Moral decision-making detected (score: 2.40) via LLM"},
        {R"({"type": "EPISTEMIC_EXPLORATORY", "confidence": 0.9})",
         "Exploratory epistemic (theoretical inquiry) (score: 2.70) via LLM"},
        {R"({"type": "MORAL", "confidence": 0})", NOTHING},
        {R"({"type": "MORAL", "confidence": "high"})", NOTHING},
        {R"({"type": "EPISTEMIC_COMMITTAL", "confidence": -1})", NOTHING},
        {kit::Answer::failure(), NOTHING},
    };
    kit::ScriptedProvider model;
    for (const auto& [answer, reasoning] : cases) {
        model.on("intent classifier", answer);
        EXPECT_EQ(classify_utterance_type("hello there").reasoning, reasoning) << answer.text;
    }
}

TEST(StructuralIntent, WeighsSignalsAndNamesEntities) {
    // A quoted name keeps its capitals, while the unquoted one below is lowercased and loses its
    // full stop. That second sentence also shows that entities are filled in even when the
    // utterance is not judged structural.
    const auto quoted = detect_structural_intent_naturally("I want to record \"Morning Pages\"");
    EXPECT_DOUBLE_EQ(quoted.confidence, 0.85);
    EXPECT_EQ(quoted.entities, Texts{"Morning Pages"});
    const auto named = detect_structural_intent_naturally("Let's call it Garden Time.");
    EXPECT_FALSE(named.is_structural);
    EXPECT_EQ(named.entities, Texts{"garden time"});
    EXPECT_EQ(detect_structural_intent_naturally("Please add this").confidence, 1.0);
}

TEST(Casual, OnlyWholeTimeWordsGetTheClock) {
    kit::FakeClock clock;
    kit::ScriptedProvider model;
    // An empty fragment matches whatever prompt is sent. The invented "User:" turn must be cut
    // from the reply, or the person would read words they did not say.
    model.on("", "Many happy returns.\nUser: thanks");
    EXPECT_THAT(generate_casual_response("What TIME is it?"), HasSubstr("March 0"));
    // "Sometimes", "update" and "birthday" contain "time", "date" and "day", so a plain substring
    // search would wrongly answer these with the clock.
    for (const auto* said : {"Sometimes I sing", "Any update?", "My birthday is on Monday"}) {
        EXPECT_EQ(generate_casual_response(said), "Many happy returns.");
    }
}

TEST(Casual, ABriefMakesItCounselAndPoorRepliesBecomeQuestions) {
    kit::ScriptedProvider model;
    EXPECT_EQ(generate_casual_response("hi"), "Could you tell me more about that?");
    model.on("", "I don't know.");
    EXPECT_THAT(generate_casual_response("hi", "Keeps bees."), StartsWith("I'd like to help"));
    EXPECT_EQ(model.calls().front().call_type, CallType::Light);
    EXPECT_EQ(model.calls("Keeps bees.").at(0).call_type, CallType::Counsel);
}

TEST(PhaseOne, FactsAreScrubbedAndFallBackOnTheTriage) {
    kit::ScriptedProvider model;
    const auto unanswered = extract_phase_1_facts("", "add bees to the graph");
    EXPECT_TRUE(unanswered.is_ink_request);
    EXPECT_EQ(unanswered.entities, Texts{"bees"});
    EXPECT_EQ(unanswered.voice_response, "Acknowledged.");

    // The key is itself a check: this reply is used only if the triage's concept reached the
    // prompt. Of the entities, "NONE", the empty string, null and 0 are dropped and 42 becomes
    // text; constraints that are not a list count as none.
    model.on(
        "Concepts detected: ['bees']",
        R"({"entities": ["Hive", "NONE", "", null, 0, 42], "constraints": "x", "english_category": "Farm"})");
    const auto facts = extract_phase_1_facts("", "add bees to the graph");
    EXPECT_EQ(facts.entities, (Texts{"Hive", "42"}));
    EXPECT_TRUE(facts.constraints.empty());
    EXPECT_EQ(facts.human_category, "Farm");
}

TEST(PhaseOne, EachTrackOpensWithOneQuestion) {
    kit::ScriptedProvider model;
    // The marker stands before 800 two-byte letters, so its absence from a prompt shows that the
    // start of the conversation was dropped.
    const auto conversation = "EARLY" + text::repeat("é", 800);
    OpeningContext context{.prior_context = "Spoke of a friend."};
    // Captures the context by reference, so the change of track further down takes effect on the
    // next call.
    const auto open = [&] {
        return extract_phase_1_moral_opening(conversation, "Should I lie?", {.entities = {"Ann"}},
                                             context);
    };
    EXPECT_THAT(open().voice_response, StartsWith("Before we examine the principle"));

    model.on("Socratic", "Whose choice is it? <|user|> Mine.");
    const auto packet = open();
    EXPECT_EQ(packet.voice_response, "Whose choice is it?");
    EXPECT_TRUE(packet.phase_complete);
    EXPECT_EQ(packet.entities.value(), Texts{"Ann"});
    EXPECT_THAT(model.last_prompt(),
                AllOf(HasSubstr("Spoke of a friend.\n\nYou are"), Not(HasSubstr("EARLY"))));

    // An organization gets the whole conversation and no prior context, the reverse of the
    // individual track above.
    context.track = Track::Organization;
    open();
    EXPECT_THAT(model.last_prompt(), AllOf(HasSubstr(conversation), Not(HasSubstr("Spoke of"))));
}

}  // namespace
}  // namespace velmora::engine::phases
