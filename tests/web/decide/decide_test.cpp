/*
 * Drives the decision and audit routes of a running service over HTTP, while a scripted model and
 * a scripted web search stand behind it. A test scripts the model's replies by a phrase from the
 * prompt, posts to a route, and then checks three things: the reply, the prompt the model was last
 * given, and what the session kept. Much of that state builds up within a session, so the order of
 * calls inside a test matters: assessing options fills the comparison that the talk, the analysis
 * and the choice depend on. The individual and the team routes have comparisons of their own, read
 * back through their cache routes.
 */
#include <future>
#include <mutex>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http/url.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/search_service.hpp"
#include "kit/web/service.hpp"
#include "support/lists.hpp"
#include "web/conversation/decide_log.hpp"

namespace velmora::web {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// These phrases are the keys of the scripted model: a reply is set for the prompts that hold the
// phrase, and last_prompt looks a prompt up by it. Rewording a prompt in the service therefore
// means changing the phrase here too.
constexpr auto IMPLICATED = "The 8 life domains are";
constexpr auto GAPS = "have no declared commitments";
constexpr auto FEASIBLE = "practically executable";
constexpr auto ALL_OPTIONS = "AGENTIC OPTION ASSESSMENT";
constexpr auto ONE_OPTION = "personal impact of a life path";
constexpr auto ARGUMENTS = "Logical Self-Defense";
// Synthesis, the turn and the team's turn ask the model twice. The reply to call A is JSON that
// steers the second call, and the text of call B is what the route returns as its response.
constexpr auto SYNTHESIS = "SYNTHESIS OPENING (CALL A)";
constexpr auto SYNTHESIS_VOICE = "SYNTHESIS OPENING (CALL B)";
constexpr auto WISDOM = "PRACTICAL WISDOM — CALL A";
constexpr auto WISDOM_VOICE = "PRACTICAL WISDOM COUNSELOR — CALL B";
constexpr auto TENSIONS = "TENSION ANALYSIS";
constexpr auto NARRATIVE = "DECIDE NARRATIVE";
constexpr auto TEAM_RATING = kit::RATE_ORG_OPTION;
constexpr auto TEAM = "ORG TRACK DELIBERATION";
constexpr auto TEAM_VOICE = "TEAM COUNSELOR — CALL B";
constexpr auto AUDIT = "GRAPH COHERENCE AUDIT";
constexpr auto AUDIT_CHAT = "AUDIT CHAT — CALL A";
constexpr auto AUDIT_CHAT_VOICE = "AUDIT CHAT — CALL B";

// The scripted search gives this sentence as its answer. Finding it in a later prompt proves that
// the search result was handed to the model.
constexpr auto RENTS = "Rents rose by a tenth this year.";

// Comparing whole replies as text also pins the order of their fields and the form of their
// numbers, such as 0.0 rather than 0, which a comparison of single fields would let pass.
std::string compact(const Json& value) {
    return json::dump(value, json::WIRE);
}

// Keeps the order of the entries, so one ElementsAre on the result checks the values, their order
// and their number together.
std::vector<std::string> column(const Json& entries, std::string_view key) {
    return lists::map(entries,
                      [&](const Json& entry) { return json::field(entry, key).plain_or(); });
}

/// A person whose graph has a Leaf for Care and none for Mastery, with web search on.
struct Decide : testing::Test {
    // Members are initialised before this body runs, so the graph file already exists here. SetUp
    // opens the session afterwards, which means that the service first meets the graph with its
    // branch and Leaf in place.
    Decide() {
        const auto graph = graph_store::get_driver(file);
        kit::add_branch(graph, "B_MUM", "Being near Mum", "BOUGH_CARE");
        // Care gets a Leaf through B_MUM while Mastery gets nothing, and the readiness check turns
        // on that difference. The description shows up later in a prompt as "Visit Mum (Sunday
        // lunch)".
        kit::add_leaf(graph, "L_MUM", "Visit Mum", "B_MUM", {{"desc_text", "Sunday lunch"}});
    }

    void SetUp() override { start(); }

    // SetUp calls this with the defaults, and a test that needs another mode or other settings
    // calls it again. The second call ends the first service and overwrites the session id, so
    // nothing filed before it can be reached through post or get.
    void start(const Json& opening = Json::object(),
               std::string_view settings = "OPERATOR_MODE = true") {
        service.reset();
        service.emplace(settings);
        auto request = opening;
        // Set after the caller's fields are copied, so a session opened here works on the
        // fixture's graph whatever the opening holds.
        request["active_db"] = file.string();
        session = service->open_session(request);
    }

    // Takes the body by value and writes the session id over any that it holds. A test that wants
    // an unknown session must therefore go through the service directly.
    kit::HttpReply post(const std::string& path, Json body = Json::object()) const {
        body["session_id"] = session;
        return service->post(path, body);
    }
    // Adds the session as the first query parameter, so the path must not hold a question mark
    // already. The cache routes carry the session in their path and are called on the service
    // instead.
    kit::HttpReply get(const std::string& path) const {
        return service->get(path + "?session_id=" + session);
    }
    kit::ProviderServer& model() { return service->model; }

    // Returns a copy made under the lock, so a test can look through it while the search handler
    // goes on recording.
    std::vector<Json> searches() {
        const std::lock_guard lock(searched_mutex);
        return searched;
    }

    /// Stay and Move, with the situation " The lease ends. ".
    Json assess_stay_and_move() {
        // The ratings differ in one word, and that decides the verdicts: strengthening Care makes
        // Stay APPROVED, destroying it makes Move SOFT_FAIL. The clean feasibility reply also
        // replaces one that a test scripted earlier.
        model().on(ALL_OPTIONS, R"({"options": [
            {"name": "Stay", "impacts": [{"id": "BOUGH_CARE", "severity": "STRENGTHEN"}]},
            {"name": "Move", "impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}]}]})");
        model().on(FEASIBLE, R"({"flag": "clean"})");
        return post("/individual/decide/assess-all",
                    {{"options", OPTIONS}, {"situation", " The lease ends. "}})
            .ok();
    }

    // Four entries of which two count: the blank name and the missing name are dropped. " Stay "
    // and " Take the job " come back trimmed, a null description is accepted, and so is the number
    // under cost, although a number as a name or description is refused.
    const Json OPTIONS = Json::parse(R"([{"name": " Stay ", "desc": null},
        {"name": "Move", "desc": " Take the job ", "cost": 3}, {"name": "  "}, {}])");

    // Guards the list below, which the search handler fills and the tests read. Both are declared
    // ahead of tavily because members are destroyed in reverse order, so they outlive the handler
    // that uses them.
    std::mutex searched_mutex;
    std::vector<Json> searched;
    /// Fails a query that holds "broken".
    const kit::SearchService tavily{[this](const http::Request& request) {
        auto asked = Json::parse(request.body);
        const std::lock_guard lock(searched_mutex);
        // Recorded before the failure is decided, so a query that fails is still among the
        // searches.
        searched.push_back(asked);
        if (text::contains(asked.at("query").get<std::string>(), "broken"))
            throw http::HttpError(500);
        return http::json_response({{"answer", RENTS}, {"results", Json::array()}});
    }};
    const std::filesystem::path file = kit::seeded_graph_file("Ours.db");
    // Optional so that start can replace it within a test. As it is declared after tavily and the
    // graph file, it is destroyed before them and never outlives what it works with.
    std::optional<kit::Service> service;
    std::string session;
};

TEST_F(Decide, AGraphIsCheckedAndItsOptionsAssessedTogether) {
    model().on(IMPLICATED, R"({"boughs": ["BOUGH_CARE", "BOUGH_MASTERY"]})");
    model().on(GAPS, R"({"BOUGH_MASTERY": "The new job is all craft."})");
    const auto ready = post("/individual/decide/readiness-check", {{"options", OPTIONS}}).ok();
    // The model names the domains that matter and the graph decides which are empty. Care has a
    // Leaf and counts as wired, Mastery has none and counts as empty, and one empty domain is
    // enough to make the status "gaps".
    EXPECT_EQ(compact(ready), compact(Json::parse(R"({"status": "gaps",
        "implicated_boughs": ["BOUGH_CARE", "BOUGH_MASTERY"], "empty_boughs": ["BOUGH_MASTERY"],
        "wired_boughs": ["BOUGH_CARE"], "explanations": {"BOUGH_MASTERY": "The new job is all craft."},
        "active_gaps": []})")));
    EXPECT_THAT(model().last_prompt(GAPS), HasSubstr("Take the job"));

    model().on(FEASIBLE, R"({"flag": "flagged", "issue": "A lease cannot be kept and ended."})");
    const auto feasible = post("/individual/decide/feasibility-check", {{"options", OPTIONS}}).ok();
    EXPECT_THAT(column(feasible.at("results"), "name"), ElementsAre("Stay", "Move"));
    EXPECT_EQ(feasible.at("results").at(0).at("flag"), "flagged");
    // This request carries no situation, and the prompt says so in words instead of leaving a
    // blank.
    EXPECT_THAT(model().last_prompt(FEASIBLE), HasSubstr("(no situation provided)"));

    const auto assessed = assess_stay_and_move().at("results");
    EXPECT_THAT(column(assessed, "name"), ElementsAre("Stay", "Move"));
    EXPECT_THAT(column(assessed, "verdict"), ElementsAre("APPROVED", "SOFT_FAIL"));
    EXPECT_EQ(assessed.at(1).at("description"), "Take the job");
    EXPECT_TRUE(assessed.at(0).contains("feasibility_note"));
    const auto cache = service->get("/individual/decide/cache/" + session).ok();
    EXPECT_EQ(cache.at("count"), 2);
    // The cache must hold the very entries that the reply showed, field for field, since the later
    // steps work from the cache.
    EXPECT_EQ(compact(cache.at("options")), compact(assessed));

    // A single assessment replaces the entry of its name, or adds one.
    model().in_turn(ONE_OPTION, {R"({"impacts": [{"id": "BOUGH_CARE", "severity": "STRENGTHEN"}]})",
                                 "not a rating"});
    EXPECT_EQ(post("/individual/decide/assess", {{"option_name", "Move"}}).ok().at("verdict"),
              "APPROVED");
    EXPECT_THAT(model().last_prompt(ONE_OPTION),
                HasSubstr("Active commitments (Leaves): Visit Mum (Sunday lunch)"));
    // The trailing blank is kept here, unlike in assess-all, so "Stay " is a third option beside
    // "Stay". The model's reply cannot be read as a rating, yet the route succeeds and files the
    // option with the verdict UNKNOWN.
    const auto failed = post("/individual/decide/assess", {{"option_name", "Stay "}}).ok();
    EXPECT_EQ(compact(failed), R"({"name":"Stay ","ie":0.0,"verdict":"UNKNOWN",)"
                               R"("impact_list":[],"pc_personal":{}})");
    const auto names =
        column(service->get("/individual/decide/cache/" + session).ok().at("options"), "name");
    EXPECT_THAT(names, ElementsAre("Stay", "Move", "Stay "));
    // Move was SOFT_FAIL at index 1 and is now APPROVED at the same index: a new assessment takes
    // the place of the old one instead of moving to the end.
    EXPECT_EQ(
        service->get("/individual/decide/cache/" + session).ok().at("options").at(1).at("verdict"),
        "APPROVED");

    // A removed option leaves the comparison, so that no later step is told of it.
    const auto left = post("/individual/decide/remove-option", {{"option_name", "Move"}}).ok();
    EXPECT_THAT(column(left.at("results"), "name"), ElementsAre("Stay", "Stay "));
    EXPECT_THAT(
        column(service->get("/individual/decide/cache/" + session).ok().at("options"), "name"),
        ElementsAre("Stay", "Stay "));
    // Removing a name that was never assessed is no error: the route answers with the comparison
    // as it stands.
    const auto unknown = post("/individual/decide/remove-option", {{"option_name", "Wait"}}).ok();
    EXPECT_EQ(compact(unknown.at("results")), compact(left.at("results")));
}

// Two ways to fail share the status 500 but not the text. A reply that leaves options unrated
// gives a fixed sentence, while a provider that fails has its own message passed on.
TEST_F(Decide, AnAssessmentThatFailsSaysWhy) {
    constexpr auto UNRATED = "The model did not rate every option. Please try again.";
    model().on(FEASIBLE, R"({"flag": "clean"})");
    model().on(ALL_OPTIONS, R"({"options": []})");
    const auto unrated = post("/individual/decide/assess-all", {{"options", OPTIONS}});
    EXPECT_EQ(unrated.status, 500);
    EXPECT_EQ(unrated.detail(), UNRATED);
    // The header carries the same sentence percent-encoded. A missing header becomes an empty
    // text, so the check fails with a readable difference instead of throwing.
    EXPECT_EQ(http::percent_decode(unrated.headers.get("X-Model-Failure").value_or("")), UNRATED);

    model().fail_on(ALL_OPTIONS);
    const auto failed = post("/individual/decide/assess-all", {{"options", OPTIONS}});
    EXPECT_EQ(failed.status, 500);
    EXPECT_THAT(json::plain(failed.detail()), HasSubstr("the scripted provider is down"));
}

TEST_F(Decide, APersonTalksTheOptionsOverAndTheChoiceIsLogged) {
    // Comes first because the conversation, the analysis, the narrative and the choice are refused
    // while the comparison is empty.
    assess_stay_and_move();
    model().on(ARGUMENTS, R"({"options": [{"name": "Stay", "stated_premises": ["Mum needs me"],
        "implicit_premises": ["Nobody else can help"], "flags": []}],
        "cross_tensions": ["care against career"]})");
    // The 7 among the names does not get the request refused, whereas a number as an option's name
    // does in the routes that take whole options.
    const auto structured = post("/individual/decide/restructure",
                                 {{"option_names", {"Stay", 7}}, {"raw_arguments", "Mum needs me"}})
                                .ok();
    EXPECT_THAT(structured.at("display_text").get<std::string>(),
                HasSubstr("Nobody else can help"));
    EXPECT_EQ(structured.at("structured").at("cross_tensions").at(0), "care against career");
    EXPECT_EQ(structured.at("error"), "");
    // This reply has no options, so it is turned down inside a successful response: the error text
    // is set and the display text is empty. The structure accepted just before must survive it,
    // which the synthesis prompt shows further down.
    model().on(ARGUMENTS, R"({"analysis": "none"})");
    const auto refused =
        post("/individual/decide/restructure", {{"option_names", {"Stay"}},
                                                {"raw_arguments", "Mum needs me"},
                                                {"correction", "My sister helps too"}})
            .ok();
    EXPECT_EQ(compact(refused), R"({"structured":{"_error":"Unexpected LLM output format"},)"
                                R"("display_text":"","error":"Unexpected LLM output format"})");
    EXPECT_THAT(model().last_prompt(ARGUMENTS), HasSubstr("My sister helps too"));

    model().on(SYNTHESIS, R"({"opening_insight": "Your graph leans to care."})");
    model().on(SYNTHESIS_VOICE, "Your graph leans to care. What would Move cost Mum?");
    EXPECT_EQ(post("/individual/decide/synthesize").ok().at("response"),
              "Your graph leans to care. What would Move cost Mum?");
    // The premise comes from the first, accepted structure. Had the refused correction overwritten
    // it, the phrase would be gone from this prompt.
    EXPECT_THAT(model().last_prompt(SYNTHESIS), HasSubstr("Nobody else can help"));

    // The model asks for a search: one, of three results, and its second reply is the answer.
    model().in_turn(WISDOM, {R"({"search_query": "rents in Leeds"})",
                             R"({"socratic_move": "PROBE", "response_seed": "Rents matter."})"});
    model().on(WISDOM_VOICE, "Rents rose; what would you give up?");
    const auto turn = post("/individual/decide/turn", {{"user_input", "What do rents cost?"}});
    // The search was made within this turn, so the caller gets the finished answer and a null
    // search_query, not a query still to be run.
    EXPECT_EQ(compact(turn.ok()),
              R"({"response":"Rents rose; what would you give up?","search_query":null})");
    // An assertion rather than an expectation, because the next lines index into the list and
    // would throw if it were empty.
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches().at(0).at("query"), "rents in Leeds");
    EXPECT_EQ(searches().at(0).at("max_results"), 3);
    EXPECT_THAT(model().last_prompt(WISDOM), HasSubstr(RENTS));
    post("/individual/decide/turn", {{"user_input", "And Mum?"}}).ok();
    // The history opens with the synthesis, which counts as the counselor's first line, and goes
    // on with the earlier turn. It holds the spoken replies of call B, not the JSON of call A.
    EXPECT_THAT(model().last_prompt(WISDOM),
                HasSubstr("Counselor: Your graph leans to care. What would Move cost Mum?\n"
                          "Person: What do rents cost?\n"
                          "Counselor: Rents rose; what would you give up?"));

    // Of two queries the first fails, and only the second is shown to the model.
    model().on(TENSIONS, "Both paths keep part of you whole.");
    // Of three queries one remains in searches_run: "broken query" fails at the search service, "
    // rents  " is trimmed, and the blank one is dropped. One failed search does not fail the
    // analysis.
    const auto analysis =
        post("/individual/decide/analyse", {{"tension_statement", "Care or career"},
                                            {"search_queries", {"broken query", "  rents  ", " "}}})
            .ok();
    EXPECT_EQ(compact(analysis),
              R"({"response":"Both paths keep part of you whole.","searches_run":["rents"]})");
    EXPECT_THAT(model().last_prompt(TENSIONS), HasSubstr("\n--- Search: rents ---\n"));
    EXPECT_THAT(model().last_prompt(TENSIONS), Not(HasSubstr("broken")));

    model().on(NARRATIVE, "Staying keeps Mum close; moving grows your craft.");
    EXPECT_EQ(post("/individual/decide/narrative").ok().at("narrative"),
              "Staying keeps Mum close; moving grows your craft.");

    // The choice is matched with its case but without its outer blanks: "stay" is refused, and "
    // Stay " is taken as "Stay".
    EXPECT_EQ(post("/individual/decide/choose", {{"chosen", "stay"}}).detail(),
              "'stay' is not among the assessed options.");
    EXPECT_EQ(post("/individual/decide/choose", {{"chosen", " Stay "}}).ok(), Json({{"ok", true}}));

    // A new comparison: the old one refuses, and its argument structure stays in force.
    service->remove("/individual/decide/cache/" + session).ok();
    // The texts differ on purpose: the turn points to the single assessment, the narrative and the
    // choice point to assess-all, and the last two name no route.
    const std::pair<const char*, const char*> REFUSALS[] = {
        {"/individual/decide/turn",
         "No options assessed yet. Run /individual/decide/assess first."},
        {"/individual/decide/narrative",
         "No options assessed yet. Run /individual/decide/assess-all first."},
        {"/individual/decide/choose",
         "No options assessed yet. Run /individual/decide/assess-all first."},
        {"/individual/decide/synthesize", "No options assessed yet."},
        {"/individual/decide/analyse", "No options assessed yet."},
    };
    for (const auto& [path, refusal] : REFUSALS) {
        // One body serves the five routes. It holds the fields they ask for, so the empty
        // comparison is the reason left for the refusal.
        const auto reply =
            post(path, {{"user_input", "x"}, {"chosen", "Stay"}, {"tension_statement", "x"}});
        EXPECT_EQ(reply.status, 400) << path;
        EXPECT_EQ(reply.detail(), refusal) << path;
    }
    // A rating without impacts is still a rating and is enough to start a new comparison. The
    // synthesis that follows is then allowed and shows the argument structure from before the
    // deletion.
    model().on(ONE_OPTION, R"({"impacts": []})");
    post("/individual/decide/assess", {{"option_name", "Stay"}}).ok();
    post("/individual/decide/synthesize").ok();
    EXPECT_THAT(model().last_prompt(SYNTHESIS), HasSubstr("Nobody else can help"));

    // The log is read only after the service has stopped. It holds one entry, as the refused
    // "stay" and the choice made after the deletion left none.
    service->stop();
    const auto log = conversation::read_decide_log(file.string());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].chosen, "Stay");
    // The situation is logged with its outer blanks, just as it was sent, while the chosen name is
    // logged trimmed.
    EXPECT_EQ(log[0].situation, " The lease ends. ");
    EXPECT_THAT(lists::map(log[0].options, &conversation::LoggedOption::name),
                ElementsAre("Stay", "Move"));
}

TEST_F(Decide, ATeamAssessesItsOptionsAndTalksThemOver) {
    start({{"velmora_mode", "organization"}, {"contributor_tag", "Ann"}});
    const auto assess = [&](std::string_view name) {
        return post("/org/decide/assess", {{"option_name", name}, {"proposer_id", "Ann"}});
    };
    // The replies are used up in the order of the calls B, A, B. B is first rated STRAIN and then
    // DESTROY, and the cache must show the later rating in B's first position, ahead of A.
    model().in_turn(TEAM_RATING, {R"({"impacts": [{"id": "BOUGH_CARE", "severity": "STRAIN"}]})",
                                  R"({"impacts": []})",
                                  R"({"impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}]})"});
    for (const auto* name : {"B", "A", "B"}) assess(name).ok();
    const auto cache_path = "/org/decide/cache/" + session;
    const auto cache = service->get(cache_path).ok();
    EXPECT_THAT(column(cache.at("options"), "name"), ElementsAre("B", "A"));
    EXPECT_EQ(cache.at("options").at(0).at("impact_list").at(0).at("severity"), "DESTROY");
    EXPECT_EQ(cache.at("options").at(0).at("revealed"), false);

    // A rating that failed is no fair option: nothing is filed.
    model().fail_on(TEAM_RATING);
    EXPECT_EQ(assess("C").status, 500);
    // The cache is compared as a whole with its state before the failure, so neither an entry for
    // C nor a change to A or B would go unnoticed. The individual route differs: it files an
    // unreadable rating as UNKNOWN.
    EXPECT_EQ(compact(service->get(cache_path).ok()), compact(cache));

    // The first reply asks for a search, the second answers with its result in the prompt, so a
    // single turn makes two A calls and one search.
    model().in_turn(TEAM,
                    {R"({"search_query": "pay gaps"})", R"({"response_seed": "A is fairer."})"});
    model().on(TEAM_VOICE, "Option A keeps everyone's freedom.");
    EXPECT_EQ(post("/org/decide/turn", {{"user_input", "Which is fairer?"}}).ok().at("response"),
              "Option A keeps everyone's freedom.");
    EXPECT_THAT(column(searches(), "query"), ElementsAre("pay gaps"));
    EXPECT_THAT(model().last_prompt(TEAM), HasSubstr(RENTS));

    service->remove(cache_path).ok();
    // After a deletion the route still answers with its full set of fields, now empty, instead of
    // a 404. A 404 is kept for sessions that do not exist.
    EXPECT_EQ(compact(service->get(cache_path).ok()), compact({{"session_id", session},
                                                               {"options", Json::array()},
                                                               {"count", 0},
                                                               {"context_id", ""},
                                                               {"problem_statement", ""}}));
    EXPECT_EQ(post("/org/decide/turn", {{"user_input", "And now?"}}).detail(),
              "No options assessed yet. Run /org/decide/assess first.");
}

TEST_F(Decide, WithoutAKeyNothingIsAssessedForTheTeam) {
    // The second argument replaces the default settings, so this service runs without
    // OPERATOR_MODE.
    start({{"velmora_mode", "organization"}, {"contributor_tag", "Ann"}}, "");
    const auto refused = post("/org/decide/assess", {{"option_name", "B"}, {"proposer_id", "Ann"}});
    EXPECT_EQ(refused.status, 500);
    EXPECT_THAT(refused.detail().get<std::string>(), HasSubstr("No API key"));
    // The refusal must come before any prompt is sent, so the model has seen no call and the cache
    // stays empty.
    EXPECT_THAT(model().calls(), IsEmpty());
    EXPECT_EQ(service->get("/org/decide/cache/" + session).ok().at("count"), 0);
}

TEST_F(Decide, AuditFindingsAreSettledAndAFailedRunChangesNothing) {
    const auto gate = [&] { return get("/audit/decide-gate").ok(); };
    EXPECT_EQ(compact(gate()), R"({"audit_run":false,"pending_count":0,"last_run":null})");
    // The last finding has no id and gives its node as a bare text, not a list. It is kept all the
    // same and is named after its place: fifth, hence "audit_005".
    model().on(AUDIT, R"([
        {"id": "A", "type": "redundancy", "nodes_involved": ["X", "Y"]},
        {"id": "B", "type": "placement", "nodes_involved": ["Y", "Z"]},
        {"id": "C", "type": "gap", "nodes_involved": ["Z"]},
        {"id": "D", "type": "hinders", "nodes_involved": ["X"]},
        {"type": "gap", "nodes_involved": "Y"}])");
    const auto run = service->post("/audit/run?session_id=" + session).ok();
    EXPECT_EQ(run.at("found"), 5);
    EXPECT_EQ(run.at("pending"), 5);
    EXPECT_THAT(column(run.at("findings"), "id"), ElementsAre("A", "B", "C", "D", "audit_005"));

    // The resolve route reads its arguments from the query, so they are joined into the target and
    // the ids must need no escaping.
    const auto settle = [&](std::string_view id, std::string_view action) {
        return service->post("/audit/resolve?session_id=" + session +
                             "&finding_id=" + std::string(id) + "&action=" + std::string(action));
    };
    settle("D", "dismissed").ok();
    const auto settled = settle("A", "resolved").ok();
    // Resolving A settles B too, which shares node Y with it and becomes superseded. D shares X
    // but keeps its earlier "dismissed". C and audit_005 remain, so 2 are pending, and resolved
    // counts the other three: one resolved, one superseded, one dismissed.
    EXPECT_EQ(settled.at("pending"), 2);
    EXPECT_EQ(settled.at("resolved"), 3);
    EXPECT_THAT(column(settled.at("findings"), "status"),
                ElementsAre("resolved", "superseded", "pending", "dismissed", "pending"));
    EXPECT_EQ(settle("Q", "resolved").detail(), "Finding Q not found");
    // The action is left out here, which is a malformed request (422) and is told apart from an id
    // that matches no finding.
    EXPECT_EQ(service->post("/audit/resolve?session_id=" + session + "&finding_id=C").status, 422);

    const auto status = get("/audit/status").ok();
    EXPECT_EQ(status.at("found"), 5);
    EXPECT_EQ(status.at("pending"), 2);
    EXPECT_EQ(status.at("resolved"), 3);
    EXPECT_EQ(gate().at("pending_count"), 2);
    EXPECT_EQ(gate().at("audit_run"), true);

    // The model offers a deletion and a finding to resolve. The turn hands the proposal back and
    // carries nothing out: the audit status compared below is the same as before.
    model().on(AUDIT_CHAT, R"({"voice_scaffold": "I will merge them.", "ready_to_act": true,
        "fix_actions": [{"op": "delete_branch", "branch_id": "Z"}], "findings_to_resolve": ["C"]})");
    model().on(AUDIT_CHAT_VOICE, "I will merge them now.");
    // The history holds a stray text and an entry with a null role. They must not fail the turn,
    // and the one well-formed entry must still reach the prompt.
    const auto chat = post("/audit/chat/turn",
                           {{"user_input", "Yes, do it"},
                            {"chat_history", Json::parse(R"([{"role": "user", "content": "Why C?"},
                                "stray", {"role": null}])")}})
                          .ok();
    EXPECT_EQ(chat.at("ready_to_act"), true);
    EXPECT_EQ(chat.at("findings_to_resolve"), Json({"C"}));
    EXPECT_THAT(model().last_prompt(AUDIT_CHAT), HasSubstr("Why C?"));
    EXPECT_EQ(compact(get("/audit/status").ok()), compact(status));

    // A run that fails must leave the earlier findings and their settled states in place, so the
    // status is compared with the one taken before it.
    model().fail_on(AUDIT);
    EXPECT_EQ(service->post("/audit/run?session_id=" + session).status, 500);
    EXPECT_EQ(compact(get("/audit/status").ok()), compact(status));
}

TEST_F(Decide, TheComparisonAnswersWhileAnAssessmentWaitsOnTheModel) {
    // Set before the request goes out, so the assessment is sure to stop at the model.
    model().hold(ALL_OPTIONS);
    auto waiting = std::async(std::launch::async, [&] { return assess_stay_and_move(); });
    // Without this wait the checks below could run before the assessment reached the model and
    // would prove nothing about requests made during the wait.
    service->model.wait_for_calls(ALL_OPTIONS);
    // An answer here means that the session is not locked while the model is working. The count is
    // 0 because an assessment is filed only once its ratings have arrived.
    EXPECT_EQ(service->get("/individual/decide/cache/" + session).ok().at("count"), 0);
    EXPECT_EQ(get("/audit/decide-gate").ok().at("audit_run"), false);
    // Deleting the comparison does not cancel the assessment under way: its two options are filed
    // after the release, and the last check counts them.
    service->remove("/individual/decide/cache/" + session).ok();
    service->model.release();
    waiting.get();
    EXPECT_EQ(service->get("/individual/decide/cache/" + session).ok().at("count"), 2);
}

struct Route {
    const char* method;
    // A string, unlike its neighbours, because some targets are joined with a query at run time.
    // The default body lets a route that needs no fields leave it out.
    std::string target;
    const char* body = "{}";
};

TEST_F(Decide, RequestsAreRefusedBeforeAnythingChanges) {
    // Holds the parameters that the audit routes ask for, so the unknown session is the one thing
    // wrong with the request.
    const std::string query = "?session_id=nobody&finding_id=A&action=resolved";
    // The bodies have the right shape but often hold too little, such as an empty list of options.
    // The 404 shows that the session is looked up before the content is judged.
    const Route ROUTES[] = {
        {"POST", "/org/decide/assess", R"({"option_name": "A", "proposer_id": "Ann"})"},
        {"POST", "/org/decide/turn", R"({"user_input": "Hi"})"},
        {"GET", "/org/decide/cache/nobody"},
        {"DELETE", "/org/decide/cache/nobody"},
        {"POST", "/individual/decide/restructure", R"({"option_names": [], "raw_arguments": ""})"},
        {"POST", "/individual/decide/analyse", R"({"tension_statement": ""})"},
        {"POST", "/individual/decide/synthesize"},
        {"POST", "/audit/run" + query},
        {"GET", "/audit/status" + query},
        {"POST", "/audit/resolve" + query},
        {"POST", "/audit/chat/turn", R"({"user_input": "Hi"})"},
        {"GET", "/audit/decide-gate" + query},
        {"POST", "/individual/decide/assess", R"({"option_name": "A"})"},
        {"POST", "/individual/decide/readiness-check", R"({"options": []})"},
        {"POST", "/individual/decide/feasibility-check", R"({"options": []})"},
        {"POST", "/individual/decide/assess-all", R"({"options": []})"},
        {"POST", "/individual/decide/choose", R"({"chosen": "A"})"},
        {"POST", "/individual/decide/narrative"},
        {"POST", "/individual/decide/turn", R"({"user_input": "Hi"})"},
        {"POST", "/individual/decide/remove-option", R"({"option_name": "A"})"},
        {"GET", "/individual/decide/cache/nobody"},
        {"DELETE", "/individual/decide/cache/nobody"},
    };
    for (const auto& route : ROUTES) {
        auto body = Json::parse(route.body);
        body["session_id"] = "nobody";
        // Sent directly, since the fixture's post would put the valid session in place of
        // "nobody".
        const auto reply = service->send(route.method, route.target, compact(body),
                                         {{"Content-Type", "application/json"}});
        EXPECT_EQ(reply.status, 404) << route.target;
        EXPECT_EQ(reply.detail(), "Session not found: nobody") << route.target;
    }

    // Options are maps of texts and queries are texts, or the handler never runs.
    const std::pair<const char*, const char*> MALFORMED[] = {
        {"/individual/decide/readiness-check", R"({"options": [{"name": "A"}, "B"]})"},
        {"/individual/decide/feasibility-check", R"({"options": [{"name": 5}]})"},
        {"/individual/decide/assess-all",
         R"({"options": [{"name": "A"}, {"name": "B", "desc": 2}]})"},
        {"/individual/decide/analyse", R"({"tension_statement": "", "search_queries": ["a", 1]})"},
    };
    // These go through the fixture's post with a valid session, so the shape of the body is what
    // earns the 422.
    for (const auto& [path, body] : MALFORMED)
        EXPECT_EQ(post(path, Json::parse(body)).status, 422) << body;

    // Three entries but one usable name, as the blank and the missing one do not count. Readiness
    // and assess-all compare options and need two, while the feasibility check looks at each by
    // itself and accepts one.
    const Json one_named = Json::parse(R"([{"name": "A"}, {"name": " "}, {"desc": "no name"}])");
    for (const auto* path :
         {"/individual/decide/readiness-check", "/individual/decide/assess-all"}) {
        EXPECT_EQ(post(path, {{"options", one_named}}).detail(),
                  "At least two named options are required.");
    }
    model().on(FEASIBLE, R"({"flag": "clean"})");
    EXPECT_EQ(compact(post("/individual/decide/feasibility-check", {{"options", one_named}}).ok()),
              R"({"results":[{"name":"A","flag":"clean","issue":null}]})");
}

}  // namespace
}  // namespace velmora::web
