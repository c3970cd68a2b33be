/*
 * Takes reflective conversations through the service: start, turns, close into proposals,
 * refinement, and review that writes branches to the graph. The model is a stub whose answers are
 * chosen by fragments of the prompt, so a test steers each step and can afterwards read what the
 * prompt contained. A conversation lives in a file of the data directory while it is open and in
 * an archive once closed, which is why it outlasts a service and may pass between sessions.
 * Further tests cover the archive, routing towards a moral test, the extraction handed to a
 * dialogue, and the organisation's variant.
 */
#include <chrono>

#include <gmock/gmock.h>

#include "engine/collective/deliberation.hpp"
#include "engine/collective/gate.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/web/service.hpp"
#include "support/clock.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using kit::Answer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Fragments of the prompts by which the stub tells the steps apart; a changed wording in a prompt
// has to be followed here.
constexpr char THINK[] = "THINK MODE";
constexpr char REVIEW[] = "GRAPH AUGMENTATION";
constexpr char ORG_REVIEW[] = "(ORG TRACK)";
constexpr char REFINE[] = "The user was shown these proposed graph additions";
constexpr char ROUTING[] = "classify the Person's intent";
constexpr char OFFER[] = "arrived at a specific candidate action";

// Builds the review's answer: one propose_node call for each pair, followed by empty text. An
// empty list stands for a review that proposes nothing.
Answer proposing(std::initializer_list<std::pair<const char*, const char*>> branches) {
    std::vector<kit::ToolCall> calls;
    for (const auto& [name, bough] : branches) {
        calls.push_back({"propose_node", {{"name", name}, {"bough", bough}}});
    }
    return Answer::after_tools(calls, "");
}

Json body(std::string_view session, Json more = Json::object()) {
    more["session_id"] = session;
    return more;
}

// Fails the test unless the turn succeeds. The mode picks the route, so "org-think" posts to
// /explore/org-think/turn.
Json say(const kit::Service& service, std::string_view session, std::string_view input,
         std::string_view mode = "think") {
    return service.post(fmt::format("/explore/{}/turn", mode), body(session, {{"input", input}}))
        .ok();
}

fs::path data_file(std::string_view name) {
    return settings::data_directory() / name;
}

// The conversation in progress, as an array of messages with a role and content. It can be read
// only between a start and a close, since closing removes the file.
Json live_file() {
    return json::parse(kit::read_file(data_file("User_reflect.json"))).value();
}

TEST(Reflect, AConversationOutlivesTheServiceAndEndsInBranches) {
    {
        kit::Service service;
        const auto session = service.open_session();
        const auto opening = service.post("/explore/think/start", body(session)).ok();
        EXPECT_EQ(opening.at("response"), "What has been on your mind lately?");
        EXPECT_EQ(opening.at("graph_nodes"), nullptr);
        // The opening question is fixed text, so starting a conversation costs no call to the
        // model.
        EXPECT_TRUE(service.model.calls().empty());
        service.model.on(THINK, "What keeps you from calling?");
        EXPECT_EQ(say(service, session, "  My sister.\n").at("response"),
                  "What keeps you from calling?");
        service.stop();
    }
    // A second service on the same data directory has to find the conversation on disk, as nothing
    // in memory survived the first.
    kit::Service service;
    service.model.on("", "Calling my sister")
        .on(REVIEW, proposing({{"Call my sister weekly", "care"}, {"Keep a journal", "mastery"}}));
    const auto session = service.open_session();
    const auto resumed = service.post("/explore/think/start", body(session)).ok();
    EXPECT_EQ(resumed.at("resumed"), true);
    EXPECT_EQ(resumed.at("response"), "");
    // The opening question, the person's line and the reply make three. The line was stored
    // without the blanks and line break it was sent with.
    EXPECT_EQ(resumed.at("history").size(), 3);
    EXPECT_EQ(resumed.at("history").at(1), Json({{"role", "person"}, {"content", "My sister."}}));

    const auto closed = service.post("/explore/think/close", body(session)).ok();
    EXPECT_EQ(closed.at("phase"), "REVIEW");
    ASSERT_EQ(closed.at("proposals").size(), 2);
    EXPECT_FALSE(fs::exists(data_file("User_reflect.json")));

    // The list sits inside prose, and the second entry has neither description nor action; both
    // are accepted.
    service.model.on(REFINE, R"(Here: [{"name": "Ring my sister on Sundays",
        "description": "A weekly call.", "basal_connections": ["BOUGH_CARE"], "action": "new"},
        {"name": "Keep a journal", "basal_connections": ["BOUGH_MASTERY"]}] Done.)");
    const auto refined =
        service
            .post("/explore/think/refine", body(session, {{"request", "Say \"Sundays\".\nThanks"}}))
            .ok();
    // The proposals came without a description, so the name stands in for it, and the short "care"
    // has become BOUGH_CARE.
    EXPECT_THAT(service.model.last_prompt(REFINE),
                HasSubstr("1. \"Call my sister weekly\": Call my sister weekly [domains: "
                          "BOUGH_CARE]\n2. \"Keep a journal\""));
    // The request goes into the prompt word for word, with its inner quotes and line break
    // unescaped.
    EXPECT_THAT(service.model.last_prompt(REFINE),
                HasSubstr("Their refinement request: \"Say \"Sundays\".\nThanks\""));
    EXPECT_EQ(refined.at("proposals").at(0).at("name"), "Ring my sister on Sundays");

    // A review without a response is rejected and leaves the proposals in place, since the next
    // request commits both.
    EXPECT_EQ(service.post("/explore/think/review", body(session)).status, 422);
    const auto committed =
        service.post("/explore/think/review", body(session, {{"response", "yes"}})).ok();
    EXPECT_EQ(committed.at("nodes_written"), 2);
    EXPECT_EQ(committed.at("response"),
              "Added 2 commitments to your graph. You can fine-tune anything from the My Graph "
              "page.");
    EXPECT_THAT(committed.at("branch_details").at(0).at("branch_id").get<std::string>(),
                testing::MatchesRegex("EXPLORE_BRANCH_think[0-9]{6}_.*"));
    const auto listed = service.get("/nodes/list?session_id=" + session).ok().dump();
    EXPECT_THAT(listed, HasSubstr("Ring my sister on Sundays"));
    // Committing uses the proposals up, so a repeated yes cannot write them twice.
    EXPECT_EQ(service.post("/explore/think/review", body(session, {{"response", "yes"}}))
                  .ok()
                  .at("response"),
              "No proposals to commit.");
}

TEST(Reflect, ARefinementThatIsNoListOfSoundProposalsKeepsTheEarlierOnes) {
    kit::Service service;
    service.model.on("", "A title").on(REVIEW, proposing({{"Walk daily", "vitality"}}));
    const auto session = service.open_session();
    service.post("/explore/think/start", body(session)).ok();
    say(service, session, "I sit all day.");
    // Proposals come into being when the conversation is closed; before that there is nothing to
    // refine.
    EXPECT_EQ(service.post("/explore/think/refine", body(session, {{"request", "x"}}))
                  .ok()
                  .at("response"),
              "No proposals to refine.");
    service.post("/explore/think/close", body(session)).ok();

    // Each reply fails in its own way: an object instead of a list, an empty list, an unknown
    // bough, an entry without a name, and a bare string as an entry. "Walk daily" has to survive
    // all five.
    for (const auto* reply :
         {R"({"name": "Walk"})", "[]", R"([{"name": "Walk", "basal_connections": ["BOUGH_X"]}])",
          R"([{"description": "no name", "basal_connections": ["BOUGH_CARE"]}])", R"(["Walk"])"}) {
        service.model.on(REFINE, reply);
        const auto refined =
            service.post("/explore/think/refine", body(session, {{"request", "change"}})).ok();
        EXPECT_EQ(refined.at("proposals").at(0).at("name"), "Walk daily") << reply;
    }
    // The earlier proposal is still there to be committed, and "ok" is taken as agreement just as
    // "yes" is.
    EXPECT_EQ(service.post("/explore/think/review", body(session, {{"response", "ok"}}))
                  .ok()
                  .at("nodes_written"),
              1);
}

TEST(Reflect, TheArchiveListsStarsShowsAndReopensAConversation) {
    kit::Service service;
    service.model.on("", "Sister").on(REVIEW, proposing({{"Call my sister", "care"}}));
    const auto session = service.open_session();
    const auto query = "?session_id=" + session;
    EXPECT_EQ(service.get("/reflect/history" + query).ok(), Json({{"sessions", Json::array()}}));
    service.post("/explore/think/start", body(session)).ok();
    say(service, session, "My sister.");
    service.post("/explore/think/close", body(session)).ok();

    const auto listing = service.get("/reflect/history" + query).ok().at("sessions");
    ASSERT_EQ(listing.size(), 1);
    const auto name = listing.at(0).at("filename").get<std::string>();
    EXPECT_EQ(listing.at(0).at("favourite"), false);
    // Counts messages from both sides, the opening included, and not exchanges.
    EXPECT_EQ(listing.at(0).at("turn_count"), 3);
    // The directories in front of the name are dropped, so the star lands on the archived file
    // itself; the listing further down confirms it.
    EXPECT_EQ(service.post("/reflect/history/favourite" + query + "&filename=../x/" + name)
                  .ok()
                  .at("favourite"),
              true);
    EXPECT_EQ(service.get("/reflect/history/view" + query + "&filename=" + name)
                  .ok()
                  .at("history")
                  .size(),
              3);
    for (const auto* missing : {"nope.json", "..", ""}) {
        EXPECT_EQ(
            service.get(fmt::format("/reflect/history/view{}&filename={}", query, missing)).status,
            404)
            << missing;
    }

    const auto reopened =
        service.post("/reflect/history/continue", body(session, {{"filename", name}})).ok();
    EXPECT_EQ(reopened.at("response"), "Picking this back up.");
    EXPECT_EQ(reopened.at("resumed"), true);
    // The words "Picking this back up." are part of the reply alone: the live file holds the three
    // archived messages and no fourth.
    EXPECT_EQ(live_file().size(), 3);
    // The review already drew proposals from these three messages: only the new ones count now.
    say(service, session, "And my brother.");
    service.post("/explore/think/close", body(session)).ok();
    EXPECT_THAT(service.model.last_prompt(REVIEW), Not(HasSubstr("My sister.")));
    const auto after = service.get("/reflect/history" + query).ok().at("sessions");
    // Closing a reopened conversation updates its archive instead of adding another. The star is
    // kept, and the three messages plus the new line and its answer make five.
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.at(0).at("favourite"), true);
    EXPECT_EQ(after.at(0).at("turn_count"), 5);

    // A stale archive goes at the next start, unless it is a favourite.
    const auto folder = data_file("User_reflect_archive");
    kit::write_file(folder / "old.json", R"({"archived_at": "2020-01-01T00:00:00"})");
    // Both files get a write time 91 days back, so age alone cannot explain why one goes and the
    // other stays.
    fs::last_write_time(folder / "old.json",
                        fs::file_time_type::clock::now() - std::chrono::days(91));
    fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::days(91));
    // Starting a conversation is what triggers the clearing out.
    service.post("/explore/think/start", body(session)).ok();
    EXPECT_FALSE(fs::exists(folder / "old.json"));
    EXPECT_TRUE(fs::exists(folder / name));
}

TEST(Reflect, TheTurnRoutesOnceAndRunsAnAcceptedTest) {
    {
        const auto graph = kit::seeded_graph();
        kit::add_leaf(graph, "L1", "Run daily", "BOUGH_VITALITY");
        kit::add_leaf(graph, "L2", "Visit mum", "BOUGH_CARE");
    }
    kit::Service service;
    service.model.on("", kit::PROSE)
        .on(kit::UNIVERSALISE, kit::FINDING)
        .on(THINK, "Say more.")
        .on(ROUTING, Json{{"intent", "decide"}, {"summary", "Job or studies"}})
        .on("Answer:", "The Build tab holds your graph.")
        .on("Read the Person's latest message", Json{{"is_system_question", true}});
    const auto session = service.open_session();
    service.post("/explore/think/start", body(session)).ok();
    // The command is recognised despite its capitals and trailing blanks.
    EXPECT_EQ(say(service, session, "/HELP  ").at("response"), "The Build tab holds your graph.");
    EXPECT_EQ(say(service, session, "How do I add a Leaf?").at("response"),
              "The Build tab holds your graph.");
    // The opening, two questions with their answers and this line make six messages, and that is
    // where a suggestion is expected. "One.", "Two." and "Three." below reach the same count.
    const auto sixth = say(service, session, "A job or my studies.");
    EXPECT_EQ(sixth.at("routing_suggestion"),
              Json({{"intent", "decide"}, {"summary", "Job or studies"}}));
    // Routing is tried once in a conversation: the next turn carries no suggestion, and the model
    // was asked a single time.
    EXPECT_EQ(say(service, session, "Still torn.").at("routing_suggestion"), nullptr);
    EXPECT_EQ(service.model.calls(ROUTING).size(), 1);

    // A new conversation may route again; this time towards a test.
    service.model.on(ROUTING, Json{{"intent", "test"}, {"summary", "Quitting"}})
        .on(OFFER, Json{{"maxim", "I will quit my job to study"}, {"offer_text", "Test it?"}});
    // Without the reset, starting would resume the conversation that is still open.
    service.post("/explore/think/start", body(session, {{"reset", true}})).ok();
    for (const auto* line : {"One.", "Two."}) say(service, session, line);
    const auto offered = say(service, session, "Three.");
    // The offer is appended to the ordinary reply after a blank line, and the stored message has
    // the same combined text.
    EXPECT_EQ(offered.at("response"), "Say more.\n\nTest it?");
    EXPECT_EQ(live_file().back().at("content"), "Say more.\n\nTest it?");

    service.model.on(kit::RATE_MAXIM, kit::ratings({{"ROOT_FLOURISHING", "STRENGTHEN"}}));
    // Agreeing to the offer runs the test on the maxim proposed with it, not on the word "yes";
    // the rating prompt below proves that.
    const auto tested = say(service, session, "yes").at("response").get<std::string>();
    EXPECT_THAT(service.model.last_prompt(kit::RATE_MAXIM),
                HasSubstr("I will quit my job to study"));
    // The footnote marker is for internal use and must reach neither the person nor, by the next
    // check, the file.
    EXPECT_THAT(tested, Not(HasSubstr("%%FOOTNOTE%%")));
    EXPECT_EQ(live_file().back().at("content"), tested);
}

TEST(Reflect, WhatAConversationLeftPendingEndsWithIt) {
    {
        const auto graph = kit::seeded_graph();
        kit::add_leaf(graph, "L1", "Run daily", "BOUGH_VITALITY");
        kit::add_leaf(graph, "L2", "Visit mum", "BOUGH_CARE");
    }
    kit::Service service;
    service.model.on("", "A title")
        .on(THINK, "Say more.")
        .on(REVIEW, proposing({}))
        .on(ROUTING, Json{{"intent", "test"}, {"summary", "Quitting"}})
        .on(OFFER, Json{{"maxim", "I will quit my job to study"}, {"offer_text", "Test it?"}});
    const auto session = service.open_session();
    service.post("/explore/think/start", body(session)).ok();
    // The third line brings an offer of a test, which is left unanswered when the conversation
    // closes.
    for (const auto* line : {"One.", "Two.", "Three."}) say(service, session, line);
    service.post("/explore/think/close", body(session)).ok();
    service.post("/explore/think/start", body(session)).ok();
    // With the offer gone, a line that begins with "yes" is an ordinary turn and gets the ordinary
    // reply.
    EXPECT_EQ(say(service, session, "yes, go on").at("response"), "Say more.");
    service.post("/explore/think/close", body(session)).ok();

    // Another session closes the conversation that this one reopened; this one then begins anew.
    const auto listing = [&] {
        return service.get("/reflect/history?session_id=" + session).ok().at("sessions");
    };
    const auto first = listing().at(0).at("filename").get<std::string>();
    service.post("/reflect/history/continue", body(session, {{"filename", first}})).ok();
    const auto other = service.open_session();
    // The open conversation belongs to the data directory and not to a session, so the other
    // session picks up what this one reopened.
    service.post("/explore/think/start", body(other)).ok();
    say(service, other, "Four.");
    service.post("/explore/think/close", body(other)).ok();
    service.post("/explore/think/start", body(session)).ok();
    say(service, session, "Something else.");
    service.post("/explore/think/close", body(session)).ok();
    // Four closes must leave four archives. Had this session still held the name of the file it
    // reopened, its last close would have written over that one and left three.
    EXPECT_EQ(listing().size(), 4);
}

TEST(Reflect, TheExtractionFillsTheNextStepAndHandsOnASummary) {
    kit::Service service;
    service.model.on("", kit::PROSE)
        .on(THINK, "Which would you regret?")
        .on("Summarise in 2-3 sentences", "  They weigh a job against studies.  ")
        .on("extract the principle", R"(Sure. {"maxim": "I will study to grow"} Bye.)")
        .on("extract the two options", R"({"option_a": "The job", "option_b": ["studies"]})");
    const auto session = service.open_session();
    const auto extract = [&](std::string_view intent) {
        return service.post("/reflect/extract", body(session, {{"intent", intent}})).ok();
    };
    // Before there is a conversation the fields come back empty, and the model is not called.
    EXPECT_EQ(extract("test"), Json({{"maxim", ""}, {"option_a", ""}, {"option_b", ""}}));
    EXPECT_TRUE(service.model.calls().empty());

    service.post("/explore/think/start", body(session)).ok();
    say(service, session, "A job or my studies.");
    EXPECT_EQ(extract("test").at("maxim"), "I will study to grow");
    // The intent is compared exactly: "Test" is not "test", so the two options are extracted in
    // place of a maxim.
    EXPECT_EQ(extract("Test"),
              Json({{"maxim", ""}, {"option_a", "The job"}, {"option_b", {"studies"}}}));
    // The transcript is handed over with one labelled line for each message, the opening question
    // included.
    EXPECT_THAT(service.model.last_prompt("Summarise"),
                HasSubstr("Philosopher: What has been on your mind lately?\nPerson: A job"));

    // The summary made during extraction reaches the prompt of the dialogue that follows in the
    // same session.
    service.post("/dialogue/turn", body(session, {{"input", "Should I take the job?"}})).ok();
    EXPECT_THAT(service.model.calls().back().prompt,
                HasSubstr("They weigh a job against studies."));
}

TEST(Reflect, ASummaryCutOffAtItsLimitIsNotHandedOn) {
    kit::Service service;
    // The stub marks this summary as cut off at its limit. That must cost the summary alone: the
    // maxim is still extracted.
    service.model.on("", kit::PROSE)
        .on(THINK, "Which would you regret?")
        .on("Summarise in 2-3 sentences", kit::Answer::cut_off("They weigh a job against"))
        .on("extract the principle", R"({"maxim": "I will study to grow"})");
    const auto session = service.open_session();
    service.post("/explore/think/start", body(session)).ok();
    say(service, session, "A job or my studies.");
    EXPECT_EQ(
        service.post("/reflect/extract", body(session, {{"intent", "test"}})).ok().at("maxim"),
        "I will study to grow");
    service.post("/dialogue/turn", body(session, {{"input", "Should I take the job?"}})).ok();
    EXPECT_THAT(service.model.calls().back().prompt,
                testing::Not(HasSubstr("They weigh a job against")));
}

TEST(OrgReflect, AParticipantsBranchesAreTheirsAndWaitOutALock) {
    {
        // The fake time ends with this scope. A cut-off set the minimum notice ahead of it has
        // therefore passed when the service runs, and the graph is locked.
        const kit::FakeClock long_ago;
        const auto graph = kit::seeded_graph("locked.db");
        kit::add_leaf(graph, "L1", "Ours");
        const auto context = engine::collective::create_deliberation_context(graph, "Which rota?");
        engine::collective::set_deliberation_cutoff(
            graph, context, clock::now_ms() + engine::collective::MIN_NOTICE_MS)
            .or_throw();
    }
    kit::Service service;
    service.model.on("", "What does your role ask of you?")
        .on(ORG_REVIEW, proposing({{"Keep the rota fair", "politeia"}}));
    // Plays a whole conversation and returns the review's raw reply, because one caller expects a
    // refusal and the other a success. The first turn comes before the start on purpose: it
    // succeeds, but only tells the caller to start.
    const auto run = [&](const std::string& session) {
        EXPECT_EQ(say(service, session, "x", "org-think").at("response"),
                  "Not in Org Reflect — call POST /explore/org-think/start first.");
        service.post("/explore/org-think/start", body(session)).ok();
        say(service, session, "I plan the shifts.", "org-think");
        EXPECT_EQ(service.post("/explore/org-think/close", body(session)).ok().at("phase"),
                  "REVIEW");
        return service.post("/explore/org-think/review", body(session, {{"response", "yes"}}));
    };
    const auto locked = service.open_session({{"velmora_mode", "organization"},
                                              {"contributor_tag", "Ann-Lee"},
                                              {"active_db", "~/.zeq-kg/locked.db"}});
    const auto refused = run(locked);
    EXPECT_EQ(refused.status, 423);
    EXPECT_EQ(refused.detail(), "Graph is locked pending assessment reveal.");
    // The refused review did not use the proposal up, so it is still there to refine.
    EXPECT_EQ(service.post("/explore/org-think/refine", body(locked, {{"request", "keep"}}))
                  .ok()
                  .at("proposals")
                  .size(),
              1);

    const auto open = service.open_org_session("Ann-Lee");
    const auto committed = run(open).ok();
    EXPECT_THAT(committed.at("response").get<std::string>(),
                HasSubstr("Added 1 commitment to your section of the graph."));
    // The tag is reduced to lower-case letters for the id, "Ann-Lee" becoming "annlee", while the
    // node's attributed_by keeps it as given.
    EXPECT_THAT(committed.at("branch_details").at(0).at("branch_id").get<std::string>(),
                testing::StartsWith("EXPLORE_BRANCH_annlee"));
    // The service is stopped before the test's own process opens the graph to read the stored
    // branch.
    service.stop();
    EXPECT_EQ(graph_store::get_driver(data_file("shared.db"))
                  .query_one<std::string>(
                      "MATCH (b:PersonalEnd {name: 'Keep the rota fair'}) RETURN b.attributed_by"),
              "Ann-Lee");
}

}  // namespace
}  // namespace velmora::web
