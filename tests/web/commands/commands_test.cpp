#include <future>
#include <sstream>

#include <gmock/gmock.h>

#include "engine/groups/attributed_ends.hpp"
#include "inference/context.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "kit/search_service.hpp"
#include "kit/web/service.hpp"
#include "support/text.hpp"
#include "vantage/ends_report.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/dialogue/commands/process_command.hpp"

namespace velmora::web::dialogue {
namespace {

using engine::Track;
using engine::Verdict;
using kit::ratings;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class Commands : public testing::Test {
protected:
    Commands() {
        for (const std::string tag : {"ann", "bo"}) {
            kit::add_contributor(graph, tag);
            kit::add_leaf(graph, tag + "_leaf", "Work of " + tag,
                          tag == "ann" ? "BOUGH_MASTERY" : "BOUGH_CARE", {{"contributor", tag}});
        }
    }
    ~Commands() override { close_graphs(); }

    TurnResponse run(std::string_view line, const CommandOptions& options = {}) {
        return process_command(session, line, options);
    }
    std::string say(std::string_view line) { return run(line).response; }

    KuzuDriver graph = kit::seeded_graph();
    kit::ScriptedProvider model;
    sessions::VelmoraSession session{{.contributor_tag = "ann", .active_db = graph.db_path()}};
    sessions::DialogueState& state = session.dialogue_state;
};

TEST_F(Commands, AnswerByTheirFirstWord) {
    for (const auto& [line, answer] : std::vector<std::pair<std::string, std::string>>{
             {" /EXPLORE\u00a0now", "Switch to the Explorer tab"},
             {"/Hel", "Unknown command: /hel. Type"},
             {"/test", "Usage:\n\n/test virtue"},
             {"/test\tRights ", "Please provide a maxim"},
             {"/search", "Usage: /search"},
             {"/search news", "[SEARCH]: Tavily client unavailable."},
             {"/graph-context on please", "Graph context is currently **not yet set"},
             {"/graph-context OFF", "Graph context disabled"},
             {"/graph-context", "Graph context is currently **off (never)**"},
             {"/report nothing", "[MJR]: No verdict records found."},
             {"/suggest", "No cross-stakeholder tensions"},
             {"/accept", "No attributed ends awaiting review."},
             {"/audit", "No case context loaded."},
         }) {
        EXPECT_THAT(say(line), StartsWith(answer));
    }
    EXPECT_THAT(model.calls(), testing::IsEmpty());
}

TEST_F(Commands, ReportsNarrowOnlyOnTheOrganisationalTrackAndNeverHideAFailure) {
    EXPECT_THAT(say("/myends"),
                AllOf(HasSubstr("Work of ann"), HasSubstr("Work of bo"), Not(HasSubstr("\033"))));
    session.set_track(Track::Organization);
    EXPECT_THAT(say("/myends"), AllOf(HasSubstr("Work of ann"), Not(HasSubstr("Work of bo"))));
    EXPECT_THAT(say("/registry"), HasSubstr("No maxims recorded yet."));

    graph.execute("ALTER TABLE Project DROP contributor");
    graph.execute("ALTER TABLE ManifoldPoint DROP contributor");
    EXPECT_THAT(say("/myends"), StartsWith("[MYENDS ERROR]: "));
    EXPECT_THAT(say("/tensions"), StartsWith("[TENSIONS ERROR]: "));
    EXPECT_THAT(say("/registry"), StartsWith("[REGISTRY ERROR]: "));
    model.on(kit::RATE_RULE, ratings({{"BOUGH_CARE", "STRAIN"}}));
    EXPECT_THAT(say("/test rights Nobody rests"), StartsWith("[RIGHTS TEST ERROR]: "));
}

TEST_F(Commands, SuggestAndHelpSayWhenNoModelAnswers) {
    kit::add_edge(graph, "ann_leaf", "HINDERS", "bo_leaf", {{"weight", 0.5}});
    EXPECT_EQ(say("/suggest"), "[SUGGEST ERROR]: no response from the model");
    EXPECT_THAT(say("/help"),
                AllOf(StartsWith("Available commands:"),
                      EndsWith("tab\n\n[Guide unavailable: no response from the model]")));

    model.on("Highest induced stress: Care", "I will share.")
        .on("The user asks: What Is this?", "An engine.");
    EXPECT_THAT(say("/suggest"), StartsWith("Suggested maxim:\n\n“I will share.”"));
    EXPECT_EQ(say("/help What Is this?"), "An engine.");
}

TEST_F(Commands, ReviewKeepsItsNumbersActsOnceAndReportsOnlyWhatWasWritten) {
    const auto attribute = [&](const char* name) {
        engine::groups::write_attributed_end(graph, {"ann", name, "", "BOUGH_CARE", "bo"}).value();
    };
    for (const auto* name : {"One", "Two", "Three", "Four"}) attribute(name);
    EXPECT_EQ(say("/accept 0, two 13"), "No matching ends found.");
    const auto listed = state.pending_review_ends;
    EXPECT_EQ(say("/contest 3 1,3"),
              "Contested: " + listed[2].name + "\nContested: " + listed[0].name);
    EXPECT_EQ(graph.count("MATCH (n:Notification) RETURN count(n)"), 2);

    attribute("Latecomer");
    session.reset_dialogue();
    EXPECT_EQ(say("/accept 1 2"), "Accepted: " + listed[1].name);
    EXPECT_EQ(say("/accept ALL"), "Accepted: " + listed[3].name);
    EXPECT_EQ(say("/contest 1"), "No matching ends found.");

    graph.execute("ALTER TABLE Notification DROP message");
    EXPECT_THAT(say("/contest"), StartsWith("[REVIEW ERROR]: Latecomer"));
    EXPECT_EQ(say("/accept"), "No attributed ends awaiting review.");
}

TEST_F(Commands, OnlyAnAuditThatWasAnsweredCounts) {
    session.case_context = "The night shift ends.";
    EXPECT_THAT(say("/audit"), StartsWith("[AUDIT ERROR]: "));
    EXPECT_FALSE(state.gca_completed);

    model.on("IIS AUDIT", "PARTY: bo\nEND NAME: Sleep\nBOUGH: BOUGH_VITALITY");
    const auto list = say("/audit");
    EXPECT_THAT(list, HasSubstr("graph.\n\n1. [AI-SUGGESTED — bo] Sleep → BOUGH_VITALITY"));
    EXPECT_EQ(say("/audit"), list);
    state.questions.close<sessions::SuggestedEnds>();
    EXPECT_THAT(say("/audit"), HasSubstr("complete for this session"));
    EXPECT_EQ(model.calls().size(), 2);
}

TEST_F(Commands, RightsTestLeavesOutItsProposerAndRecordsOnlyItsOwnRule) {
    session.set_track(Track::Organization);
    session.last_verdict = {.formal_maxim = "Another", .ci_finding = "About another"};
    model.on(kit::RATE_RULE, ratings({{"BOUGH_CARE", "DESTROY"}, {"BOUGH_MASTERY", "DESTROY"}}));

    const auto answer = run("/test rights Nobody rests");
    EXPECT_EQ(answer.verdict_label, "Structural Exclusion");
    EXPECT_THAT(answer.response,
                AllOf(StartsWith("====="), HasSubstr("[bo]"), Not(HasSubstr("[ann]"))));
    EXPECT_EQ(session.last_verdict->ci_finding, "");
    EXPECT_EQ(session.context_buffer.back(),
              "[DETERMINATION]: STRUCTURAL_EXCLUSION | Rule: \"Nobody rests\"");
    EXPECT_EQ(graph.count("MATCH (m:MetabolicPulse) RETURN count(m)"), 1);

    session.last_verdict->ci_finding = "About this one";
    model.fail_on(kit::RATE_RULE);
    EXPECT_EQ(run("/test rights Nobody rests").verdict, Verdict::StructuralExclusion);
    EXPECT_EQ(session.last_verdict->ci_finding, "About this one");

    session.last_verdict->verdict = Verdict::TransducerError;
    const auto failed = run("/test rights Nobody rests");
    EXPECT_THAT(failed.response, StartsWith("[RIGHTS TEST ERROR]: "));
    EXPECT_EQ(failed.verdict, std::nullopt);
}

TEST_F(Commands, VirtueTestAsksBeforeTestingOtherWordsAndOffersWhatPasses) {
    model.on(kit::RESTATE, "Whenever it suits me, somebody else shall pay");
    EXPECT_THAT(say("/test rights: I keep my word"),
                HasSubstr("Original       : rights: I keep my word\n"));
    EXPECT_EQ(state.questions.get<sessions::Restatement>().value().restated,
              "Whenever it suits me, somebody else shall pay");

    const auto test = [&] {
        return run("/test virtue I keep my word", {.skip_lsd_confirm = true});
    };
    EXPECT_THAT(test().response, StartsWith("The universalization test could not complete."));

    model.on(kit::UNIVERSALISE, "STEP 2 — Everyone could act so, and trust would grow.");
    const auto unrated = test();
    EXPECT_EQ(unrated.verdict, Verdict::TransducerError);
    EXPECT_FALSE(unrated.ie_score || state.questions.get<sessions::GraphOffer>());

    model.on(kit::RATE_MAXIM, ratings({{"ROOT_REASON", "STRENGTHEN"}}));
    EXPECT_EQ(test().verdict_label, "Permissible");
    EXPECT_EQ(state.questions.get<sessions::GraphOffer>().value().maxim, "I keep my word");
}

TEST_F(Commands, AnOrganisationsVirtueTestCanVeto) {
    session.set_track(Track::Organization);
    model.on(kit::UNIVERSALISE, "STEP 2 — No promise would be believed any longer.");
    model.on(kit::RATE_MAXIM, kit::three_roots_destroyed());
    const auto answer = run("/test virtue I will promise falsely when I need money");
    EXPECT_EQ(answer.verdict, Verdict::HardVeto);
    EXPECT_EQ(answer.verdict_label, "Contrary to Right");
}

TEST_F(Commands, SearchUsesTheGraphOnlyWithConsent) {
    const kit::SearchService tavily([](const http::Request& request) {
        if (text::contains(request.body, "broken")) throw http::HttpError(400);
        return http::json_response({{"answer", "It rains."}, {"results", Json::array()}});
    });
    session.personal_brief = "Runs daily.";
    model.on("Runs daily.", "Run indoors.");

    {
        // The question names the provider that the person's own key reaches.
        const inference::RequestScope claude(
            {.payer = inference::Payer::Byok, .api_key = "sk-ant-a-key-for-tests"});
        EXPECT_THAT(
            say("/search weather"),
            AllOf(StartsWith("Would you like me to use your personal graph"),
                  HasSubstr("nothing is sent anywhere beyond what Claude already receives")));
    }
    EXPECT_EQ(session.dialogue_state.questions.get<sessions::SearchConsent>().value().query,
              "weather");
    EXPECT_THAT(run("/search weather", {.skip_search_consent = true}).response,
                HasSubstr("It rains."));
    EXPECT_THAT(model.calls(), testing::IsEmpty());

    say("/graph-context on");
    EXPECT_THAT(say("/search weather"), HasSubstr("Run indoors."));
    EXPECT_THAT(say("/search broken"), StartsWith("[SEARCH ERROR]: "));
    EXPECT_THAT(session.search_context, HasSubstr("It rains."));
}

TEST(CommandsOverHttp, AReportHoldsNothingOfOtherSessions) {
    std::ostringstream expected;
    {
        const auto graph = kit::seeded_graph();
        kit::add_leaf(graph, "L1", "Run daily", "BOUGH_VITALITY");
        vantage::Display display(expected, vantage::Colour::Off);
        display_ends_report(display, vantage::get_ends_report(graph).value());
    }
    kit::Service service;
    const auto turn = [&](const std::string& session, const char* input) {
        return service.post("/dialogue/turn", {{"session_id", session}, {"input", input}})
            .ok()
            .at("response");
    };
    const auto mine = service.open_session(), theirs = service.open_session();
    auto busy = std::async(std::launch::async, [&] {
        for (int n = 0; n < 10; ++n) turn(theirs, "/test rights A private matter");
    });
    for (int n = 0; n < 20; ++n) EXPECT_EQ(turn(mine, "/myends"), text::trim(expected.str()));
    busy.get();
}

}  // namespace
}  // namespace velmora::web::dialogue
