#include "vantage/web_mediation.hpp"

#include <latch>
#include <thread>

#include "kit/sandbox.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "vantage/briefs.hpp"
#include "vantage/handover.hpp"
#include "vantage/mediator.hpp"
#include "vantage/session_state.hpp"
#include "vantage/workplace.hpp"

namespace velmora::vantage {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class WebMediation : public Workplace {
protected:
    WebSessionState state() const { return get_web_session_state(graph, id).value(); }
    Json snapshot() const { return json::encode(stored(id)); }
    void join() { ASSERT_TRUE(join_web_mediation_session(graph, id, "Ben").ok); }

    MediationTurn say(std::string_view party, std::string_view message = "Well.") {
        return mediation_web_turn(graph, model, {id, party, message});
    }

    std::string advance() {
        EXPECT_THAT(confirm_phase_advance(graph, id, "Ann").waiting_for.value(),
                    ElementsAre("Ben"));
        return confirm_phase_advance(graph, id, "Ben").new_phase;
    }

    std::string id = create_web_mediation_session(graph, "Ann", "Ben", "The rota");
};

TEST_F(WebMediation, TwoPartiesGoFromInvitationToRatification) {
    EXPECT_EQ(get_pending_web_invitations(graph, "Ben")->at(0).initiator, "Ann");
    EXPECT_EQ(snapshot().size(), 36U);
    EXPECT_TRUE(json::encode(state())["rights_iis_found"].is_null());
    join();
    EXPECT_TRUE(get_pending_web_invitations(graph, "Ben")->empty());
    EXPECT_EQ(submit_objection(graph, model, id, "Ben", "Not so").acknowledgment, "Noted.");
    EXPECT_EQ(advance(), "OPENING");
    EXPECT_EQ(advance(), "EXPLORATION");

    answer = [](std::string_view prompt) {
        return prompt.starts_with("You are preparing") ? "Both are short of time." : "Go on.";
    };
    for (const auto* party : {"Ann", "Ben"}) say(party, "It's hard");
    EXPECT_EQ(state().reframe, "");
    EXPECT_THAT(asked.back(), HasSubstr("Ann: It's hard\nMediator: Go on.\n\nBen says: It’s hard"));
    say("Ann");
    EXPECT_EQ(advance(), "REFRAME");
    say("Ben");
    EXPECT_THAT(asked.back(), HasSubstr("(deploy this now):\nBoth are short of time.\n"));

    EXPECT_EQ(advance(), "BRIDGE_DIALOGUE");
    ASSERT_TRUE(set_agreed_maxim(graph, id, "Share the nights"));
    EXPECT_EQ(advance(), "RATIFICATION");
    EXPECT_FALSE(confirm_phase_advance(graph, id, "Ann").ok);
    EXPECT_FALSE(submit_ratification(graph, id, "Ann").all_ratified);
    const auto last = submit_ratification(graph, id, "Ben");
    EXPECT_TRUE(last.all_ratified);
    EXPECT_EQ(last.agreed_maxim, "Share the nights");
    EXPECT_EQ(state().phase, "COMPLETE");
    EXPECT_TRUE(stored(id).status.is(MediationStatus::Ratified));
    EXPECT_EQ(abandon_web_mediation_session(graph, id, "Ann").error, "Session already closed.");
}

TEST_F(WebMediation, AMediatorWhoDoesNotAnswerLeavesNoTurn) {
    join();
    const auto before = snapshot();
    const std::vector<std::pair<inference::ModelEntry, std::string>> silences{
        {[](std::string_view, const auto&) {
             return inference::Reply(inference::CallFailure{"The provider is down."});
         },
         "The provider is down."},
        {[](std::string_view, const auto&) { return inference::Reply::of(" \n"); }, "empty"},
    };
    for (const auto& [silent, reason] : silences) {
        EXPECT_THAT(
            [&] {
                mediation_web_turn(graph, silent, {id, "Ann", "Well."});
            },
            testing::ThrowsMessage<ExpectedFailure>(HasSubstr(reason)));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(WebMediation, ABriefAReportOrAReframeCutOffAtItsLimitIsNotKeptWhereATurnIs) {
    cut_off = true;
    always_answer("Ann values fair rotas and");
    EXPECT_EQ(generate_party_brief(graph, model, "Ann"), "");
    EXPECT_EQ(
        generate_intake_report(graph, model, {.stakeholder_a = "Ann", .stakeholder_b = "Ben"}), "");

    join();
    EXPECT_EQ(advance(), "OPENING");
    EXPECT_EQ(advance(), "EXPLORATION");
    for (const auto* party : {"Ann", "Ben", "Ann", "Ben"}) {
        EXPECT_EQ(say(party).response, "Ann values fair rotas and");
    }
    EXPECT_THAT(asked, testing::Contains(testing::StartsWith("You are preparing")));
    EXPECT_EQ(state().reframe, "");
}

/// What a model writes is kept whole up to the most that an act holds room for, and cut there.
TEST(ModelText, IsKeptWholeAsFarAsItFitsInTheRoomHeldForIt) {
    const auto room = json::dump(Json(largest_model_text())).size();
    const struct {
        std::string text;
        std::size_t code_points_kept;
    } cases[] = {
        {"Noted.", 6},
        {std::string(LARGEST_MODEL_TEXT, 'z'), LARGEST_MODEL_TEXT},
        {std::string(LARGEST_MODEL_TEXT + 1, 'z'), LARGEST_MODEL_TEXT},
        // Each takes six bytes as it is sealed.
        {text::join(std::vector<std::string>(LARGEST_MODEL_TEXT, "é"), ""), LARGEST_MODEL_TEXT / 6},
    };
    for (const auto& [given, code_points_kept] : cases) {
        const auto kept = kept_model_text(given);
        EXPECT_EQ(text::length(kept), code_points_kept);
        EXPECT_EQ(kept, text::head(given, code_points_kept));
        EXPECT_LE(json::dump(Json(kept)).size(), room);
    }
}

TEST_F(WebMediation, AStrangerIsRefusedAndLeavesNoTrace) {
    const auto intrude = [&] {
        const auto before = snapshot();
        EXPECT_FALSE(join_web_mediation_session(graph, id, "Eve").ok);
        EXPECT_FALSE(decline_web_mediation_session(graph, id, "Eve").ok);
        EXPECT_EQ(abandon_web_mediation_session(graph, id, "Eve").error, NOT_INVITED);
        EXPECT_EQ(say("Eve").phase, "ERROR");
        EXPECT_FALSE(submit_objection(graph, model, id, "Eve", "No").ok);
        EXPECT_FALSE(confirm_phase_advance(graph, id, "Eve").ok);
        EXPECT_FALSE(submit_ratification(graph, id, "Eve").ok);
        EXPECT_EQ(snapshot(), before);
    };
    intrude();
    join();
    intrude();
    EXPECT_TRUE(asked.empty());
}

TEST_F(WebMediation, APendingOrDeclinedSessionCannotBeRatified) {
    EXPECT_FALSE(submit_ratification(graph, id, "Ann").ok);
    ASSERT_TRUE(decline_web_mediation_session(graph, id, "Ben").ok);
    EXPECT_FALSE(submit_ratification(graph, id, "Ann").ok);
    EXPECT_EQ(join_web_mediation_session(graph, id, "Ben").error, "Session is no longer pending.");
    EXPECT_TRUE(stored(id).status.is(MediationStatus::Declined));
}

TEST_F(WebMediation, NobodyRatifiesBeforeThereIsAMaxim) {
    join();
    for (const auto* blank : {"", " \n"}) {
        ASSERT_TRUE(set_agreed_maxim(graph, id, blank));
        const auto before = snapshot();
        for (const auto* party : {"Ann", "Ben"}) {
            const auto refused = submit_ratification(graph, id, party);
            EXPECT_FALSE(refused.ok);
            EXPECT_EQ(refused.error, NO_MAXIM_TO_RATIFY);
        }
        EXPECT_EQ(snapshot(), before) << "nothing is recorded";
    }
    ASSERT_TRUE(set_agreed_maxim(graph, id, "Share the nights"));
    EXPECT_TRUE(submit_ratification(graph, id, "Ann").ok);
}

TEST_F(WebMediation, ARatificationHoldsOnlyForTheWordingThatWasSigned) {
    const auto propose = [&](const std::string& maxim) {
        always_answer("Then:\nSIGNAL: CANDIDATE_MAXIM: " + maxim);
        say("Ben");
    };
    const auto survives = [&](const auto& change) {
        submit_ratification(graph, id, "Ann");
        change();
        return state().ratifications.at("Ann");
    };
    join();
    EXPECT_FALSE(survives([&] { propose("First"); }));
    EXPECT_TRUE(survives([&] { ASSERT_TRUE(set_agreed_maxim(graph, id, "First")); }));
    EXPECT_TRUE(survives([&] { propose("Beside the agreed one"); }));
    EXPECT_FALSE(survives([&] { ASSERT_TRUE(set_agreed_maxim(graph, id, "")); }));

    propose("Final");
    for (const auto* party : {"Ann", "Ben"}) submit_ratification(graph, id, party);
    propose("Too late");
    EXPECT_FALSE(set_agreed_maxim(graph, id, "Too late"));
    EXPECT_EQ(state().agreed_maxim, "Final");
    EXPECT_EQ(state().ratifications, (SignOffs{{"Ann", true}, {"Ben", true}}));
}

TEST_F(WebMediation, TheFirstSignalLineDecides) {
    const std::pair<std::string, MediationTurn> cases[]{
        {"Good. \n  SIGNAL: SUGGEST_ADVANCE", {.response = "Good.", .suggest_advance = true}},
        {"A\nSIGNAL: NONE\nSIGNAL: REFRAME_READY", {.response = "A"}},
        {"A\nSIGNAL: REFRAME_READY\nB\nSIGNAL: REFRAME_READY",
         {.response = "A\nSIGNAL: REFRAME_READY\nB", .reframe_ready = true}},
        {"A\nSIGNAL: SUGGEST_ADVANCE  (you believe", {.response = "A"}},
        {"A\nsignal: NONE ", {.response = "A\nsignal: NONE "}},
    };
    for (const auto& [reply, expected] : cases) {
        always_answer(reply);
        auto turn = say("Ann");
        turn.phase = turn.phase_objective = "";
        EXPECT_EQ(json::encode(turn), json::encode(expected)) << reply;
    }
}

TEST_F(WebMediation, TwentySimultaneousMessagesAreAllKept) {
    constexpr int MESSAGES = 20;
    join();
    std::latch all_with_the_model(MESSAGES);
    answer = [&](std::string_view) { return all_with_the_model.arrive_and_wait(), "Heard."; };
    {
        std::vector<std::jthread> speakers;
        for (int i = 0; i < MESSAGES; ++i) {
            speakers.emplace_back([&, i] { say(i % 2 ? "Ann" : "Ben", std::to_string(i)); });
        }
    }
    const auto history = state().dialogue_history;
    EXPECT_EQ(history.size(), 1U + 2 * MESSAGES);
    for (int i = 0; i < MESSAGES; ++i) {
        EXPECT_TRUE(lists::contains(history, std::to_string(i), &HistoryEntry::content));
    }
}

TEST_F(WebMediation, SessionsOfOneSecondGetTheirOwnIds) {
    const kit::FakeClock clock;
    EXPECT_EQ(create_web_mediation_session(graph, "Ann", "Cy"), "MED_1741356309");
    EXPECT_EQ(create_web_mediation_session(graph, "Ann", "Di"), "MED_1741356310");
    EXPECT_EQ(stored("MED_1741356309").stakeholder_b, "Cy");
}

TEST_F(WebMediation, WhatCannotBeReadSurvivesAnAppendAndACheckpoint) {
    graph_store::upsert_node(graph, "MediationSession", id,
                             {{"dialogue_history", R"([{"role": "observer"}])"}});
    join();
    EXPECT_THAT(*stored(id).dialogue_history,
                AllOf(HasSubstr("observer"), HasSubstr("Ben joined")));
    EXPECT_EQ(json::encode(json::decode<MediationSession>(snapshot()).value()), snapshot());
}

TEST_F(WebMediation, WhatWasNotStoredIsNotReported) {
    EXPECT_FALSE(set_agreed_maxim(graph, "MED_0", "Anything"));
    EXPECT_EQ(join_web_mediation_session(graph, "MED_0", "Ben").error, SESSION_NOT_FOUND);

    answer = [&](std::string_view) { return database::remove_database(graph.path()), "Heard."; };
    EXPECT_THROW(say("Ann"), std::runtime_error);
    EXPECT_THROW(join_web_mediation_session(graph, id, "Ben"), std::runtime_error);
}

}  // namespace
}  // namespace velmora::vantage
