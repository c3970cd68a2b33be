/*
 * Plays out the dialogue in which a person's words are worked into a maxim or, for an
 * organization, into a rule. A turn normally asks the model twice: an analysis returns JSON that
 * picks a move, and a voice call words the reply. The packet that results is merged into the
 * stored facts, and the next turn reads them, so the order of turns within a test matters.
 * Confirming a proposal and putting an assembled rule to the person need no model, which the tests
 * show by comparing call counts. Broken analyses must leave the dialogue able to go on.
 */
#include "engine/phases/phase_two.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/provider/dialogue.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::phases {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr char MAXIM[] = "One ought to keep a promise when it was freely made";
// Spoken when an analysis came back but was unfit for use, unlike the text below, which is for no
// analysis at all.
constexpr char FIXED_QUESTION[] =
    "What is the strongest reason in favour of the principle you are working toward?";
/// Says what failed, and that nothing of the person's words did.
constexpr char NO_ANALYSIS[] =
    "The analysis could not be made just now: the language model gave no usable answer. Nothing "
    "is wrong with what you said: the same words can be sent again as they are.";

/// Runs turns as a dialogue does. Voice calls fail unless a test scripts them.
class PhaseTwo : public testing::Test {
protected:
    // The merge is what makes consecutive calls a dialogue: without it a later "yes" would find no
    // proposal to confirm.
    PhasePacket say(std::string_view words) {
        auto packet = extract_phase_2_moral_analysis(conversation, words, stored, context);
        merge(stored, packet);
        return packet;
    }

    // The script stays in force after this returns, so later turns made with say() get the same
    // analysis until another is set.
    PhasePacket analysed_as(kit::Answer reply) {
        model.on(kit::ANALYSIS, std::move(reply));
        return say("Go on.");
    }

    kit::ScriptedProvider model;
    std::string conversation;
    StoredFacts stored;
    PhaseTwoContext context;
};

TEST_F(PhaseTwo, AProposalIsConfirmedOnlyByConsentAndWithoutAModel) {
    const Json proposal = {{"move", "propose"},
                           {"candidate_maxim", MAXIM},
                           {"philosophical_analysis", "Trust is at stake. It matters."}};
    model.on("The principle you are proposing", "Does this capture what you mean?");
    // The trail takes the first sentence of the analysis without its full stop. The argument path
    // is left out of this first prompt, as there is no earlier step to show.
    const auto proposed = analysed_as(proposal);
    EXPECT_EQ(proposed.voice_response, "Does this capture what you mean?");
    EXPECT_EQ(proposed.formal_maxim.value(), MAXIM);
    EXPECT_EQ(stored.argument_trail.value(), Texts{"Trust is at stake"});
    EXPECT_THAT(model.last_prompt(),
                AllOf(HasSubstr("is called a maxim"), Not(HasSubstr("Argument path"))));

    // Each of these holds a word that could pass for consent: "right", the "correct" in
    // "incorrect", and "test it". Matching such words without regard to the denial would confirm a
    // principle the person has just refused.
    for (const auto* refusal : {"no, that's not right", "incorrect", "Don't test it yet"}) {
        EXPECT_FALSE(say(refusal).maxim_implied.has_value()) << refusal;
    }
    // The proposal and three refusals make four turns, each running the same analysis. The trail
    // therefore has a fourth entry, equal to the others: repeats are kept.
    EXPECT_THAT(model.last_prompt(), HasSubstr("  4. Trust is at stake"));

    const auto calls = model.calls().size();
    const auto confirmed = say("yes");
    EXPECT_TRUE(confirmed.maxim_implied.value());
    EXPECT_EQ(confirmed.voice_response,
              fmt::format("The principle under examination: \"{}\". Testing it now.", MAXIM));
    EXPECT_EQ(model.calls().size(), calls);
    // Still four after the confirmation, so consent does not count as another step of the
    // analysis.
    EXPECT_EQ(stored.depth.value(), 4);
}

TEST_F(PhaseTwo, AProposalWithoutAVoiceOrAnAnalysisOpensWithThePrinciple) {
    const auto proposed = analysed_as(Json{{"move", "PROPOSE"}, {"candidate_maxim", MAXIM}});
    EXPECT_EQ(proposed.voice_response,
              fmt::format("The principle at stake: {}. Does that capture it?", MAXIM));
}

TEST_F(PhaseTwo, ARequestToTestTakesTheLastStatementOfTheConversation) {
    // The partner's line comes last but is a question, so the statement before it is the one to
    // test. A bare "yes" is not enough, as no proposal has been stored.
    conversation =
        "Person: One ought to pay every debt\nSocratic Partner > Ought to, or may one wait?";
    EXPECT_FALSE(say("yes").maxim_implied.has_value());
    EXPECT_EQ(say("test the maxim").formal_maxim.value(), "One ought to pay every debt");

    // Clears what the first half stored; otherwise its maxim could be taken in place of the rule
    // in the new conversation.
    stored = {};
    context.track = Track::Organization;
    conversation =
        "Person: Members shall rotate the duty\nVelmora: Shall I proceed with the analysis?\n"
        "**“Shall I proceed, or would you like to refine the rule further?”**";
    EXPECT_EQ(say("run the rights test").voice_response,
              "The rule under examination: \"Members shall rotate the duty\". Testing it now.");
}

TEST_F(PhaseTwo, EachMoveHasItsPromptAndAReplyWithoutAVoice) {
    stored.settled_premises = {"Promises bind"};
    // Each row pairs a move with a piece of its voice prompt and with the reply given when the
    // voice call fails. The analysis text is the usual stand-by; RATIFY, RECALL and SUMMARY build
    // a sentence around their premise instead.
    const struct {
        const char* move;
        const char* instruction;
        const char* reply;
    } cases[] = {
        {"ARGUMENT", "exposes the tension", "Because."},
        {"ANALOGY", "Offer the analogy", "Because."},
        {"CONCESSION", "what the position gets right", "Because."},
        {"SCAFFOLD", "Supply the missing information", "Because."},
        {"RATIFY", "to offer for ratification: P", "The case for this seems established: P. Shall"},
        {"RECALL", "being contradicted: R", "Earlier we established: R. Are you"},
        {"SUMMARY", "so far:\n  - Promises bind", "Settled so far:   - Promises bind. Where"},
        {"PROPOSE", "Ask the one precise question", "Because."},
        {"CLARIFY", "Ask the one precise question", "Because."},
    };
    for (const auto& [move, instruction, reply] : cases) {
        SCOPED_TRACE(move);
        // "Universal Principle" is treated as a placeholder and not as a maxim. That is why even
        // PROPOSE falls back to asking a question here, and why the maxim is reported as needing
        // clarification.
        const auto packet = analysed_as(Json{{"move", move},
                                             {"philosophical_analysis", "Because."},
                                             {"candidate_maxim", "Universal Principle"},
                                             {"premise_text", " P "},
                                             {"recalled_premise", "R"}});
        EXPECT_THAT(model.last_prompt(), HasSubstr(instruction));
        EXPECT_THAT(packet.voice_response, StartsWith(reply));
        EXPECT_EQ(packet.move.value(), move);
        EXPECT_EQ(packet.formal_maxim.value(), NEEDS_CLARIFICATION);
        EXPECT_EQ(packet.pending_ratify_premise, packet.move.value() == "RATIFY" ? "P" : "");
    }
    // The nine turns begin with stored depths of 0 to 8, so three of them, at 6, 7 and 8, carry
    // the override.
    EXPECT_EQ(model.calls("MANDATORY OVERRIDE").size(), 3U) << "from depth 6 on";
}

TEST_F(PhaseTwo, NoAnalysisTripsTheBreakerAndABrokenOneIsSalvaged) {
    // The breaker trips when there is no JSON object to work with, as with a failed call or a
    // list. Prose, a null or unknown move and JSON that breaks off get a provisional note instead.
    // In the last row the move and premise are recovered, but the maxim is cut in mid-word and
    // must not be kept.
    const struct {
        kit::Answer reply;
        bool breaker;
        const char* voice;
    } cases[] = {
        {kit::Answer::failure(), true, NO_ANALYSIS},
        {"[1, 2]", true, NO_ANALYSIS},
        {"I would rather not.", false, FIXED_QUESTION},
        {Json{{"move", nullptr}, {"candidate_maxim", MAXIM}}, false, FIXED_QUESTION},
        {Json{{"move", "CONFIRM"}, {"candidate_maxim", MAXIM}, {"trail_entry", 7}}, false,
         FIXED_QUESTION},
        {R"({"move": "RATIFY", "premise_text": "Promises bind", "candidate_maxim": "One ought to kee)",
         false, "The case for this seems established: Promises bind."},
    };
    for (const auto track : {Track::Individual, Track::Organization}) {
        context.track = track;
        for (const auto& [reply, breaker, voice] : cases) {
            SCOPED_TRACE(reply.text);
            const auto packet = analysed_as(reply);
            EXPECT_THAT(packet.voice_response, StartsWith(voice));
            EXPECT_EQ(packet.transception_status.has_value(), breaker);
            EXPECT_EQ(packet.provisional_note.has_value(), !breaker);
            EXPECT_EQ(packet.formal_maxim.value(), NEEDS_CLARIFICATION);
            EXPECT_EQ(packet.awaiting_rule_confirm.value_or(""), "");
        }
    }
    // The two counts are equal only if each call was an analysis, so these replies were worded
    // without asking for a voice.
    EXPECT_EQ(model.calls().size(), model.calls(kit::ANALYSIS).size());
}

TEST_F(PhaseTwo, HarmIsNotedOnce) {
    // No analysis is scripted, so the note comes from the person's words alone. It must still be
    // there after the second turn, and just once.
    say("It would harm her");
    EXPECT_EQ(say("I could lie").constraints.value(),
              Texts{"potential ethical tension/harm detected"});
}

TEST(Merge, AbsentKeepsEmptyOverwritesAndClaimsAccumulate) {
    StoredFacts stored;
    stored.candidate_maxim = stored.latent_end = "old";
    stored.world_knowledge_claims = Texts{"B"};
    // Claims are appended in order without blanks or repeats: B followed by A, "", A, B gives B,
    // A. An empty list then removes nothing, whereas an empty string does replace the old maxim.
    merge(stored, {.candidate_maxim = "", .world_knowledge_claims = Texts{"A", "", "A", "B"}});
    merge(stored, {.world_knowledge_claims = Texts{}});
    EXPECT_EQ(stored.latent_end.value(), "old");
    EXPECT_EQ(stored.candidate_maxim.value(), "");
    EXPECT_EQ(stored.world_knowledge_claims.value(), (Texts{"B", "A"}));
}

class OrgPhaseTwo : public PhaseTwo {
protected:
    // The context holds a pointer to the slots, not a copy, so what a turn writes shows up in this
    // member directly.
    OrgPhaseTwo() { context = {.track = Track::Organization, .org_slots = &slots}; }

    OrgSlots slots{.role = "cooperative", .affected = {"grain farmers", "hop farmers"}};
};

TEST_F(OrgPhaseTwo, ARuleIsAssembledFromItsSlots) {
    // The role is already filled, so "king" is ignored, and the null condition leaves its slot
    // open for the next question. The prompt still lists the action as needed because it was
    // written before this reply filled it.
    context.is_public_authority = true;
    const auto asked = analysed_as(
        R"({"slot_fills": {"role": "king", "action": " cut water use ", "conditions": null},
        "generalized_principle": "Share scarcity", "world_knowledge_claims": ["drip works"]})");
    EXPECT_EQ(asked.move.value(), "ASK");
    EXPECT_THAT(model.last_prompt(kit::ANALYSIS),
                AllOf(HasSubstr("  ROLE: [CONFIRMED] cooperative\n  ACTION: [NEEDED]"),
                      HasSubstr("exercises public or delegated authority")));
    EXPECT_THAT(model.last_prompt(), HasSubstr("the specific circumstances or conditions"));

    // The principle given first is kept over the later "Other", and the gaps lose their blank and
    // their repeat.
    analysed_as(R"({"slot_fills": {"conditions": "it is dry"}, "generalized_principle": "Other",
        "iis_critical_gaps": ["soil", "", "soil"]})");
    EXPECT_THAT(model.last_prompt(), HasSubstr("GAPS:\n— soil"));
    EXPECT_EQ(stored.generalized_principle, "Share scarcity");
    EXPECT_EQ(stored.iis_critical_gaps, Texts{"soil"});

    // All slots are full by now, but a readiness check holds the rule back for this turn. The
    // earlier claim is worded as resting on present information, not as settled fact.
    context.readiness_check = true;
    EXPECT_FALSE(say("Go on.").graph_ready.value());
    EXPECT_THAT(model.last_prompt(),
                HasSubstr("— According to currently available information, drip works"));

    context.readiness_check = false;
    // Counted before the rule is put to the person, so the last check covers both turns: neither
    // assembling the rule nor accepting it asks the model.
    const auto calls = model.calls().size();
    const auto put = say("Go on.");
    EXPECT_EQ(put.awaiting_rule_confirm.value(), "Members in cooperative may cut water use when it "
                                                 "is dry — affecting grain farmers, hop farmers");
    EXPECT_THAT(put.voice_response, StartsWith("The proposed rule is: “Members in"));
    EXPECT_TRUE(say("yes").maxim_implied.value());
    EXPECT_EQ(model.calls().size(), calls);
}

TEST_F(OrgPhaseTwo, AWholeRuleIsNotGivenARolePrefix) {
    // The text after "may" carries its own MUST, so the prefix is taken off; leaving it would give
    // a sentence with two modal verbs.
    const auto packet = analysed_as(
        Json{{"move", "PROPOSE"},
             {"graph_ready", "false"},
             {"candidate_maxim", "Members in Finance may every invoice MUST be signed"}});
    EXPECT_EQ(packet.awaiting_rule_confirm.value(), "every invoice MUST be signed");
    EXPECT_TRUE(packet.graph_ready.value());
    // A rule with its own "shall" is kept whole, with the role in brackets before it and the
    // condition and those affected added after dashes.
    EXPECT_EQ(assemble_rule({"board", "All shall sign", "always", {"staff"}}),
              "[board] All shall sign — condition: always — affecting: staff");
}

TEST_F(OrgPhaseTwo, WhatWasWrittenBeforeAFailureStays) {
    // The gaps are a number where a list is expected, and the analysis fails on them after the
    // slot was written. The write is not undone, and the single-slot form replaces a role that was
    // already filled.
    const auto packet = analysed_as(
        R"({"slot_fills": null, "slot_filled": "ROLE", "slot_value": "chair", "iis_critical_gaps": 3})");
    EXPECT_TRUE(packet.transception_status.has_value());
    EXPECT_EQ(slots.role, "chair");
}

}  // namespace
}  // namespace velmora::engine::phases
