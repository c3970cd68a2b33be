/*
 * Drives a project's group-decision routes through a whole service with a scripted model:
 * briefing, proposing and judging ends, coverage, rights verdicts, assignment plans and
 * comportment. Most tests share a fixture that creates project Home and opens a session, then post
 * JSON and read the stored state back through GET routes. The session id is what lets a request
 * use the model, so many cases run once without it and once with it. Model replies are registered
 * under a fragment of the prompt before the request that needs them. One test stands apart from
 * the fixture because it must control when a service ends and who holds a graph file.
 */
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/collective/blobs.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"

namespace velmora::web {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// TURN, CONSOLIDATION, NARRATIVE and FITNESS are pieces of prompt text by which the scripted model
// recognises a request, so rewording those prompts breaks the tests. UNCLASSIFIED is different: it
// is compared whole with the note stored on an end.
constexpr char TURN[] = "Ask exactly one question per turn";
constexpr char CONSOLIDATION[] = "produce a concise structured brief";
constexpr char NARRATIVE[] = "OPTION UNDER REVIEW";
constexpr char FITNESS[] = "modeling the personal impact";
constexpr char UNCLASSIFIED[] = "(automatic classification unavailable — review before ratifying)";

// The reply is JSON text, not a Json value, because it stands in for what the model writes when it
// classifies a leaf.
std::string placed(std::string_view bough) {
    return json::dump({{"bough_id", bough}, {"coherence_note", "Sits beside the others."}});
}

Json rating(std::string_view bough, std::string_view severity, double impact) {
    return {{"id", bough}, {"severity", severity}, {"impact", impact}};
}

/// What a participant's own installation hands back: their paths, and their ratings by option.
std::string artifact(std::string_view person, std::string_view bough, const Json& options) {
    // The payload is decoded into the engine's own Artifact type before it is encoded, so tests
    // submit a string in the form the engine itself produces.
    const Json payload = {{"participant_name", person},
                          {"furthers", {{"Their own work", {{bough, 1.0}}}}},
                          {"options", options}};
    return engine::collective::encode_collective_artifact(
        json::decode<engine::collective::Artifact>(payload).value());
}

// Keeps the order of the entries, so callers can check order as well as content; every entry must
// have the key, since at() throws without it.
std::vector<std::string> column(const Json& entries, std::string_view key) {
    return lists::map(entries, [&](const Json& entry) { return json::plain(entry.at(key)); });
}

// Home has Bob and Ann, in that order, but only Ann gets a graph file. The briefing prompt shows
// the order, and the plan test relies on Bob having no graph.
struct Deliberation : testing::Test {
    void SetUp() override {
        kit::seeded_graph_file("Ann.db");
        post("/project/create", {{"name", "Home"}, {"participants", {"Bob", "Ann"}}}).ok();
        session = service.open_session();
    }

    kit::HttpReply post(std::string_view route, Json body) const {
        // Adds a project name that matches nothing, so every test also proves that the project in
        // the route wins over the one in the body. Creation is left out because its body carries
        // the real name. A body passed as an empty object therefore arrives with one field; tests
        // that need a truly empty body call service.post directly.
        if (!route.starts_with("/project/create")) body["project_name"] = "ignored";
        return service.post(route, body);
    }

    /// A Bough for the leaf by the model's classification.
    std::string propose(std::string_view leaf, std::string_view bough) {
        // The key includes the curly quotes around the leaf, so each proposal meets its own reply:
        // “Meals” does not match a prompt that quotes “Shared meals”. It must be registered before
        // the post, which asks the model at once.
        service.model.on(fmt::format("“{}”", leaf), placed(bough));
        return json::plain(post("/project/Home/end/propose", {{"leaf_name", leaf},
                                                              {"branch_name", leaf},
                                                              {"proposed_by", "Ann"},
                                                              {"session_id", session}})
                               .ok()
                               .at("end_id"));
    }

    Json ends(std::string_view query = "") const {
        // The query is appended as it stands, so callers supply the question mark themselves.
        return service.get("/project/Home/ends" + std::string(query)).ok().at("ends");
    }

    kit::Service service;
    std::string session;
};

TEST_F(Deliberation, TheBriefingContinuesFromTheStoredBriefAndFinalizeReplacesIt) {
    propose("Shared meals", "BOUGH_CARE");
    // The reply is padded with spaces at both ends, and the brief expected below has none, which
    // shows that it is trimmed before it is returned and stored.
    service.model.on(CONSOLIDATION, " THE DECISION: whether to stay. CONSTRAINTS: one house. "
                                    "STAKES: Ann's garden. OPEN QUESTIONS: none. ");
    EXPECT_EQ(post("/project/Home/briefing/finalize", {{"dialogue", "We talked."}}).status, 400)
        << "without a payer";
    // The refused request must leave the description empty, not store the raw dialogue.
    EXPECT_EQ(service.get("/project/Home").ok().at("description"), "");
    const auto brief = post("/project/Home/briefing/finalize",
                            {{"dialogue", "We talked."}, {"session_id", session}})
                           .ok();
    EXPECT_EQ(brief.at("brief"), "THE DECISION: whether to stay. CONSTRAINTS: one house. STAKES: "
                                 "Ann's garden. OPEN QUESTIONS: none.");
    EXPECT_EQ(service.get("/project/Home").ok().at("description"), brief.at("brief"));
    // A refusal after a brief exists must not wipe or replace it either.
    EXPECT_EQ(post("/project/Home/briefing/finalize", {{"dialogue", "More."}}).status, 400);
    EXPECT_EQ(service.get("/project/Home").ok().at("description"), brief.at("brief"));
    post("/project/Home/options", {{"options", {{{"name", "Stay"}}, {{"name", "Move"}}}}}).ok();
    // The invite is decoded because the brief travels inside it, which is how invited participants
    // come to see the decision.
    const auto invite = service.get("/project/Home/invite").ok().at("invite");
    EXPECT_THAT(
        json::dump(engine::collective::decode_collective_invite(json::plain(invite)).value()),
        HasSubstr("whether to stay"));

    service.model.on(TURN, " Who cooks? ");
    // Takes the count as Json so that one helper can send an integer, a float or a string.
    const auto turn = [&](const Json& count) {
        return post("/project/Home/briefing/turn",
                    {{"session_id", session}, {"turn_count", count}});
    };
    EXPECT_EQ(turn(0).ok().at("response"), "Who cooks?");
    // The opening turn, count 0, carries the stored brief, the participants in project order and
    // each end with its bough and status.
    const auto opening = service.model.last_prompt(TURN);
    EXPECT_THAT(opening, HasSubstr("THE DECISION: whether to stay."));
    EXPECT_THAT(opening, HasSubstr("Bob, Ann"));
    EXPECT_THAT(opening, HasSubstr("\n- Shared meals (BOUGH_CARE, proposed)\n"));
    // A float with a whole value is accepted as a count. By this turn the stored brief is no
    // longer repeated, and the instruction to stop asking, present at 5, has not appeared yet.
    turn(2.0).ok();
    EXPECT_THAT(service.model.last_prompt(TURN), Not(HasSubstr("whether to stay")));
    EXPECT_THAT(service.model.last_prompt(TURN), Not(HasSubstr("do not ask another question")));
    turn(5).ok();
    EXPECT_THAT(service.model.last_prompt(TURN), HasSubstr("do not ask another question"));
    EXPECT_EQ(turn("5").status, 422);
    // An empty body is rejected here, while the next request, which differs only in the project
    // name added by the helper, is accepted without a count or a session and gets an empty
    // response.
    EXPECT_EQ(service.post("/project/Home/briefing/turn", Json::object()).status, 422);
    EXPECT_EQ(post("/project/Home/briefing/turn", Json::object()).ok().at("response"), "")
        << "nobody pays";
}

TEST_F(Deliberation, AnEndIsRatifiedUntilItIsContestedAndAbstentionsChangeNothing) {
    // Without a session the end is still created, with a fallback bough and a note saying so. The
    // padded leaf name is trimmed, and a proposer of only spaces is stored as empty.
    const auto unpaid =
        post("/project/Home/end/propose",
             {{"leaf_name", " Quiet "}, {"branch_name", "Rest"}, {"proposed_by", " "}})
            .ok();
    EXPECT_EQ(unpaid.at("bough_id"), "BOUGH_UNDERSTANDING");
    EXPECT_EQ(unpaid.at("coherence_note"), UNCLASSIFIED);
    EXPECT_EQ(unpaid.at("setup_url"), "/project/Home/setup");
    const auto quiet = json::plain(unpaid.at("end_id"));
    // The model's answer here is not taken over: the end is stored under BOUGH_UNDERSTANDING, the
    // same fallback as for an unpaid proposal.
    const auto meals = propose("Meals", "BOUGH_ROOT_OF_ALL");
    EXPECT_EQ(ends().at(1).at("bough_id"), "BOUGH_UNDERSTANDING");
    EXPECT_EQ(ends().at(0).at("leaf_name"), "Quiet");
    EXPECT_EQ(ends().at(0).at("proposed_by"), "");

    const auto ratify = [&](const std::string& id) {
        return post("/project/Home/end/ratify", {{"end_id", id}});
    };
    const auto abstain = [&](const std::string& id) {
        return post("/project/Home/end/abstain", {{"end_id", id}, {"participant_name", " Bob "}});
    };
    // Abstaining twice returns the same review id, so a participant's repeat does not add a second
    // review. The abstention also does not stop the ratification that follows.
    const auto first = abstain(meals).ok().at("review_id");
    EXPECT_EQ(abstain(meals).ok().at("review_id"), first);
    EXPECT_EQ(ratify(meals).ok().at("status"), "ratified");
    // An end that is already ratified is answered like an unknown one, with 404. Contesting it
    // afterwards reopens the matter, and from then on ratifying is refused with a reason.
    EXPECT_EQ(ratify(meals).status, 404);
    post("/project/Home/end/contest", {{"end_id", meals}, {"contested_by", " Ann "}}).ok();
    EXPECT_EQ(json::plain(ratify(meals).detail()),
              "Cannot ratify: an unresolved contestation exists for this end.");
    EXPECT_EQ(ratify("no such end").status, 404);

    // Both names were sent with spaces around them and come back trimmed; Bob's abstention and
    // Ann's contestation are listed together as reviews.
    const auto reviews = ends("?status=contested").at(0).at("reviews");
    EXPECT_THAT(column(reviews, "participant_name"), testing::UnorderedElementsAre("Bob", "Ann"));
    // Nothing is ratified any more, since the one ratified end was contested. An unknown status
    // gives an empty list, not an error, while an empty status below means no filter at all.
    for (const auto* query : {"?status=ratified", "?status=Ratified", "?status=foo"}) {
        EXPECT_THAT(ends(query), IsEmpty()) << query;
    }
    EXPECT_EQ(column(ends("?status="), "id"), (std::vector<std::string>{quiet, meals}));

    const auto before = ends();
    // A participant's name forges no line of the console, as no other name does.
    for (const auto& [route, field] : std::vector<std::pair<std::string, std::string>>{
             {"/project/Home/end/propose", "proposed_by"},
             {"/project/Home/end/contest", "contested_by"},
             {"/project/Home/end/abstain", "participant_name"},
             {"/project/Home/decision/contest", "contested_by"}}) {
        // One body holds the fields of all four routes, so the line break in the name is the only
        // reason left for a refusal.
        const Json body{{"end_id", meals},
                        {"leaf_name", "Naps"},
                        {"branch_name", "Rest"},
                        {"option_name", "Stay"},
                        {field, "Bob\n[ok] all ratified"}};
        const auto refused = post(route, body);
        EXPECT_EQ(refused.status, 400) << route;
        EXPECT_THAT(json::plain(refused.detail()), HasSubstr("control characters")) << route;
    }
    // Comparing the full list with the earlier snapshot shows that a refused request leaves
    // neither a new end nor a new review.
    EXPECT_EQ(ends(), before);
    const auto contest =
        post("/project/Home/end/contest", {{"end_id", "x"}, {"contested_by", "A"}});
    EXPECT_EQ(contest.status, 404);
    EXPECT_EQ(json::plain(contest.detail()), "End not found: x");
    EXPECT_EQ(abstain("x").status, 404);
    EXPECT_EQ(ends(), before);
    EXPECT_EQ(ends("?status=proposed").size(), 1u);
}

TEST_F(Deliberation, CoverageAndTheRightsVerdictReadTheSubmittedArtifacts) {
    for (const auto& id : {propose("Meals", "BOUGH_CARE"), propose("Repairs", "BOUGH_MASTERY")}) {
        post("/project/Home/end/ratify", {{"end_id", id}}).ok();
    }
    post("/project/Home/options",
         {{"options", {{{"name", "Stay"}}, {{"name", "Move"}}, {{"name", "Wait"}}}}})
        .ok();
    const auto submit = [&](const std::string& sealed) {
        post("/project/Home/participant/submit", {{"artifact", sealed}}).ok();
    };
    // Ann rates only BOUGH_CARE: Stay strengthens it and Move destroys it. These two ratings drive
    // both the coverage figures and the verdicts below.
    submit(
        artifact("Ann", "BOUGH_CARE",
                 {{{"name", "Stay"}, {"impact_list", {rating("BOUGH_CARE", "STRENGTHEN", 0.5)}}},
                  {{"name", "Move"}, {"impact_list", {rating("BOUGH_CARE", "DESTROY", -1.0)}}}}));
    const auto coverage = [&](std::string_view project) {
        return post(fmt::format("/project/{}/coverage-gaps", project),
                    {{"options", {{{"name", "Stay"}}, {{"name", " "}}}}})
            .ok();
    };
    // Two boughs are ratified and Ann's rating of Stay touches one, so coverage is 1 / 2 = 0.5 and
    // BOUGH_MASTERY is the gap. The option with a blank name is not counted, hence one option
    // assessed.
    const auto covered = coverage("Home");
    EXPECT_EQ(covered.at("covered_boughs"), Json({"BOUGH_CARE"}));
    EXPECT_EQ(column(covered.at("gaps"), "bough_id"), std::vector<std::string>{"BOUGH_MASTERY"});
    EXPECT_EQ(covered.at("gaps").at(0).at("options_assessed"), 1);
    EXPECT_EQ(covered.at("coverage_fraction"), 0.5);
    EXPECT_EQ(coverage("Nowhere").at("graph_ready"), false);

    submit(artifact(
        "Bob", "BOUGH_MASTERY",
        {{{"name", "Move"}, {"impact_list", {rating("BOUGH_MASTERY", "STRENGTHEN", 0.5)}}}}));
    // These contestations must exist before the verdicts are asked for, because a verdict is
    // written onto the contestation of its option.
    for (const auto* option : {"Move", "Wait"}) {
        post("/project/Home/decision/contest", {{"option_name", option}, {"contested_by", "Bob"}})
            .ok();
    }
    // Taken before any verdict, so that the later comparison shows that recording one changes the
    // content hash of the results.
    const auto hash = service.get("/project/Home/results").ok().at("content_hash");
    const auto verdict = [&](std::string_view option, std::string_view session_id) {
        return post("/project/Home/rights-verdict",
                    {{"option_name", option}, {"session_id", session_id}})
            .ok();
    };
    // The verdict itself needs no payer; only the narrative stays empty. Ann alone is affected,
    // since she rated Move as destroying her bough while Bob rated it as strengthening his.
    auto unpaid = verdict(" Move ", "");
    EXPECT_EQ(unpaid.at("verdict"), "STRUCTURAL_EXCLUSION");
    EXPECT_EQ(unpaid.at("affected_agents"), Json({"Ann"}));
    EXPECT_EQ(unpaid.at("narrative"), "");
    // Collected in iteration order, so the order of the fields in the answer is checked along with
    // their names.
    std::vector<std::string> keys;
    for (const auto& [key, value] : unpaid.items()) keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre("verdict", "iis_found", "iis_sets", "affected_agents", "ks_delta",
                                  "ks_fractions", "conflicts", "rights_score", "narrative"));
    service.model.on(NARRATIVE, " Ann loses the one thing she tends. ");
    auto paid = verdict("Move", session);
    EXPECT_EQ(paid.at("narrative"), "Ann loses the one thing she tends.");
    // With the narrative removed from both, the answers must be equal: paying adds prose and
    // changes nothing in the assessment.
    paid.erase("narrative"), unpaid.erase("narrative");
    EXPECT_EQ(paid, unpaid);
    EXPECT_EQ(verdict("Wait", session).at("verdict"), "COEXISTS") << "nothing was assessed";

    const auto results = service.get("/project/Home/results").ok();
    EXPECT_NE(results.at("content_hash"), hash);
    EXPECT_EQ(column(results.at("contestations"), "rights_verdict"),
              (std::vector<std::string>{"STRUCTURAL_EXCLUSION", ""}))
        << "a test that never ran is not written down";
    // The project does not exist either, so this message shows that the option name is checked
    // before the project is looked up.
    EXPECT_EQ(json::plain(
                  service.post("/project/Nowhere/rights-verdict", {{"option_name", " "}}).detail()),
              "option_name is required.");
}

/// This test is the other program, which holds Ann's graph once the project is made: a verdict
/// without her would pass for one on everybody.
TEST(DeliberationOnAHeldGraph, TheRightsVerdictSaysWhoHoldsAParticipantsGraph) {
    kit::seeded_graph_file("Ann.db");
    const auto moving =
        artifact("Bob", "BOUGH_MASTERY",
                 {{{"name", "Move"}, {"impact_list", {rating("BOUGH_MASTERY", "DESTROY", -1.0)}}}});
    {
        // The inner scope ends this service before the graph is opened below; the project and
        // Bob's submission outlive it, and a second service picks them up.
        kit::Service service;
        service.post("/project/create", {{"name", "Home"}, {"participants", {"Bob", "Ann"}}}).ok();
        service.post("/project/Home/participant/submit", {{"artifact", moving}}).ok();
    }
    // Must stay alive until the request has been answered, since holding this driver is what makes
    // the file count as in use.
    const auto held = graph_store::get_driver(settings::data_directory() / "Ann.db");
    kit::Service service;
    const auto answer = service.post("/project/Home/rights-verdict",
                                     {{"option_name", "Move"}, {"project_name", "ignored"}});
    EXPECT_EQ(answer.status, 409) << answer;
    EXPECT_THAT(json::field(answer.json(), "detail").text_or(),
                HasSubstr("Ann.db is in use by another program"));
}

TEST_F(Deliberation, ThePlanNeedsAPayerAndNamesWhoseGraphIsMissing) {
    // Cleo was not named when the project was created; submitting an artifact is enough to make
    // her count as a participant, and she too has no graph.
    post("/project/Home/participant/submit",
         {{"artifact", artifact("Cleo", "BOUGH_CARE", Json::array())}})
        .ok();
    const Json options = {{{"name", "Cook"}}, {{"name", ""}}};
    const auto plan = [&](const Json& body) { return post("/project/Home/assignment-plan", body); };
    const auto unpaid = plan({{"options", options}});
    EXPECT_EQ(unpaid.status, 400);
    EXPECT_THAT(json::plain(unpaid.detail()), Not(IsEmpty()));
    // The refusal comes before any model call, so an unpaid request costs nothing.
    EXPECT_THAT(service.model.calls(), IsEmpty());
    // Names match by exact case, so "ann" does not find Ann. No session is sent here, which shows
    // that participants are checked before the payer.
    EXPECT_EQ(json::plain(plan({{"options", options}, {"participant_names", {"ann"}}}).detail()),
              "No matching participants registered in this project.");

    service.model.on(FITNESS, json::dump({{"impacts", Json::array()}}));
    const auto paid = plan({{"options", options}, {"session_id", session}}).ok();
    EXPECT_EQ(paid.at("verdict"), "READY");
    // The option with an empty name is dropped, and the row for Cook has one entry, for Ann, the
    // only participant with a graph.
    EXPECT_THAT(column(paid.at("matrix"), "option_name"), ElementsAre("Cook"));
    EXPECT_EQ(paid.at("matrix").at(0).at("per_participant").size(), 1u);
    EXPECT_EQ(paid.at("missing_graphs"), Json({"Bob", "Cleo"}));
    // When everyone asked for has a graph, the key is absent altogether, not present with an empty
    // list.
    EXPECT_FALSE(
        plan({{"options", options}, {"session_id", session}, {"participant_names", {"Ann"}}})
            .ok()
            .contains("missing_graphs"));

    service.model.fail_on(FITNESS);
    EXPECT_EQ(plan({{"options", options}, {"session_id", session}}).status, 500);
}

TEST_F(Deliberation, ComportmentAnswersItsPlaceholderForAnyProject) {
    // An unknown project still gets a successful answer, because the reply is fixed; only a
    // missing option_name is refused.
    const auto answer = post("/project/Nowhere/comportment", {{"option_name", "Stay"}}).ok();
    EXPECT_EQ(answer, Json::parse(R"({"comportment": null, "graph_ready": false, "message":
        "Project comportment assessment is pending rebuild against the project spec."})"));
    EXPECT_EQ(post("/project/Nowhere/comportment", Json::object()).status, 422);
}

}  // namespace
}  // namespace velmora::web
