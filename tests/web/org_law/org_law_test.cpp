/*
 * Follows a ratified law and a deliberation through the organisation's routes, from the first
 * request to the state they leave in the graph. The fixture seeds the graph in its constructor,
 * and a test then calls start, which launches the service, cans the model's cascade answer and
 * opens ann's session. The helpers add that session to their requests, so start has to come first.
 * A cascade goes from ratify to run, decide and complete, with status showing the session's
 * progress. A second fixture adds a deliberation whose cut-off has passed, to show which of these
 * steps a locked graph refuses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/collective/deliberation.hpp"
#include "engine/collective/gate.hpp"
#include "graph_store/upsert.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"
#include "support/lists.hpp"
#include "web/dialogue/script.hpp"

namespace velmora::web {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

constexpr auto CASCADE = "A new law has been ratified";
// Three entries, but the last names a Leaf that is not in the graph. A run is therefore expected
// to flag two.
constexpr auto NIGHTS_AND_DAYS = R"([{"node_id": "L_NIGHTS", "reason": "Nights end."},
    {"node_id": "L_DAYS", "reason": "Days change."}, {"node_id": "L_NOBODY"}])";

/// Ann's three Leaves in the organisation's graph, and one tested option.
struct OrgLaw : testing::Test {
    // The driver is local to the constructor, so it is gone before start launches a service on the
    // same graph. The hook runs last and sees the Leaves and the option already stored.
    explicit OrgLaw(const std::function<void(const graph_store::KuzuDriver&)>& more = {}) {
        const auto graph = kit::seeded_graph("shared.db");
        // Only the first entry spells out std::pair; the element type is deduced from it, and the
        // bare braces that follow are converted to it.
        for (const auto& [id, name] : {std::pair{"L_NIGHTS", "Night shifts"},
                                       {"L_DAYS", "Day rota"},
                                       {"L_CAKE", "Bake sale"}}) {
            kit::add_leaf(graph, id, name, "BOUGH_CARE",
                          {{"contributor", "ann"}, {"attributed_by", "ann"}});
        }
        graph_store::upsert_node(graph, "ManifoldPoint", "MP_SHARE",
                                 {{"formal_maxim", "Share the nights"}, {"verdict", "APPROVED"}});
        if (more) more(graph);
    }

    // Calling it again replaces the service and its session while the graph on disk stays. The
    // canned answer belongs to the service's model and so has to be given anew each time.
    void start(std::string_view settings = "OPERATOR_MODE = true") {
        service.reset();
        service.emplace(settings);
        service->model.on(CASCADE, Json::parse(NIGHTS_AND_DAYS));
        session = service->open_org_session("ann");
    }

    // The body is taken by value, so the session is added to a copy and the caller's Json is left
    // alone. The raw reply is returned because tests also look at refusals.
    kit::HttpReply post(const std::string& path, Json body = Json::object()) const {
        body["session_id"] = session;
        return service->post(path, body);
    }
    // Joins with "&" when the path already carries a query and with "?" otherwise, so
    // "/nodes/list" becomes "/nodes/list?session_id=...".
    kit::HttpReply get(const std::string& path) const {
        return service->get(path + (text::contains(path, "?") ? "&" : "?") +
                            "session_id=" + session);
    }
    Json status() const { return service->get("/org/cascade/status/" + session).ok(); }
    std::string ratify() {
        return post("/org/ratified-law/create",
                    {{"law_text", "Nobody works nights alone"}, {"proposer_id", "ann"}})
            .ok()
            .at("law_id")
            .get<std::string>();
    }
    // A default-made Json is null, so it is turned into an object before the fields are set.
    kit::HttpReply decide(std::string_view node, std::string_view decision, Json more = {}) const {
        if (more.is_null()) more = Json::object();
        more["node_id"] = node;
        more["decision"] = decision;
        return post("/org/cascade/decide", more);
    }
    // Keyed by name, so two Leaves of one name would collapse into a single entry; the names used
    // here are distinct.
    std::map<std::string, std::string> statuses() const {
        std::map<std::string, std::string> found;
        const auto listed = get("/nodes/list").ok();
        for (const auto& leaf : listed.at("projects")) {
            found[leaf.at("name").get<std::string>()] = leaf.at("status").get<std::string>();
        }
        return found;
    }

    // Empty until start is called, and the helpers dereference it unchecked. Being optional also
    // lets a test restart the service with other settings.
    std::optional<kit::Service> service;
    std::string session;
    /// A deliberation that the graph was made with.
    std::string context;
};

TEST_F(OrgLaw, ALawRetiresOneFlaggedLeafAndTransformsAnother) {
    start();
    EXPECT_EQ(status(), Json::parse(R"({"cascade_pending": false, "cascade_law_id": "",
        "queue_count": 0, "cascade_queue": [], "cascade_decisions": {}})"));
    // Without a ratified law in the session there is nothing to decide on, and the decision is
    // refused.
    EXPECT_EQ(decide("L_NIGHTS", "retire").detail(), "No active cascade law in session.");

    const auto law = ratify();
    EXPECT_THAT(law, MatchesRegex("LAW_[0-9A-F]{16}"));
    EXPECT_EQ(status().at("cascade_pending"), true);
    const auto run = post("/org/cascade/run", {{"law_id", law}}).ok();
    EXPECT_EQ(run.at("count"), 2);
    EXPECT_EQ(run.at("flagged").at(1).at("name"), "Day rota");
    EXPECT_EQ(status().at("queue_count"), 2);

    EXPECT_EQ(decide("L_NIGHTS", "dissolve").detail(), "Unknown decision 'dissolve'");
    // Blanks and capitals around the decision are tolerated. Retiring makes no successor, hence
    // the null id.
    EXPECT_TRUE(decide("L_NIGHTS", " Retire ").ok().at("new_node_id").is_null());
    EXPECT_EQ(decide("L_DAYS", "transform").detail(),
              "transform_name is required for TRANSFORM decision");
    // BOUGH_NOWHERE is not refused: the transformation goes through with an unknown bough in the
    // list.
    const auto transformed = decide("L_DAYS", "transform",
                                    {{"transform_name", "Shared rota"},
                                     {"transform_boughs", {"BOUGH_CARE", "BOUGH_NOWHERE"}}})
                                 .ok();
    EXPECT_THAT(transformed.at("new_node_id").get<std::string>(),
                MatchesRegex("PROJ_[0-9A-F]{12}"));

    // The record keeps the decision as it was sent, so " Retire " comes back with its blanks and
    // capital.
    EXPECT_EQ(post("/org/cascade/complete").ok().at("decisions"),
              Json::parse(R"({"L_NIGHTS": " Retire ", "L_DAYS": "transform"})"));
    const auto after = status();
    EXPECT_EQ(after.at("cascade_pending"), false);
    EXPECT_EQ(after.at("queue_count"), 0);
    // Completing ends the pending state and empties the queue, yet the law's id stays in the
    // session.
    EXPECT_EQ(after.at("cascade_law_id"), law);
    // Retiring and transforming both leave the old Leaf BLOCKED; the transformed one also gains an
    // ACTIVE successor. The Leaf that was not flagged is untouched.
    EXPECT_EQ(statuses(), (std::map<std::string, std::string>{{"Bake sale", "ACTIVE"},
                                                              {"Day rota", "BLOCKED"},
                                                              {"Night shifts", "BLOCKED"},
                                                              {"Shared rota", "ACTIVE"}}));
}

TEST_F(OrgLaw, ACascadeThatFoundNothingOutChangesNothing) {
    start();
    const auto law = ratify();
    EXPECT_EQ(post("/org/cascade/run", {{"law_id", "LAW_NONE"}}).detail(),
              "Law not found: LAW_NONE");
    service->model.fail_on(CASCADE);
    EXPECT_EQ(post("/org/cascade/run", {{"law_id", law}}).status, 500);
    // The fresh service has its canned answer again, so the failure set above no longer accounts
    // for the 500 that follows. The law must stay in the session with an empty queue.
    start("");
    const auto unpaid_law = ratify();
    EXPECT_EQ(post("/org/cascade/run", {{"law_id", unpaid_law}}).status, 500);
    EXPECT_EQ(status().at("cascade_law_id"), unpaid_law);
    EXPECT_THAT(status().at("cascade_queue"), IsEmpty());
}

TEST_F(OrgLaw, AVerdictEndsTheCascadeOfItsSession) {
    start();
    // Replacing the member makes the helpers act for this session instead of the one start opened.
    session = service->open_session();
    dialogue::script_dialogues(service->model);
    ratify();
    for (const auto* line : {dialogue::DILEMMA, "I gave my word.", "yes", "Go on.", "no"}) {
        post("/dialogue/turn", {{"input", line}}).ok();
    }
    EXPECT_EQ(status().at("cascade_pending"), false);
    // Unlike completing a cascade, a verdict clears the law's id as well.
    EXPECT_EQ(status().at("cascade_law_id"), "");
}

TEST_F(OrgLaw, ADeliberationCollectsItsOptionsAndIsClosed) {
    start();
    const auto context = post("/org/context/create", {{"problem_statement", "Who works nights?"}})
                             .ok()
                             .at("context_id")
                             .get<std::string>();
    EXPECT_THAT(context, MatchesRegex("CTX_[0-9A-F]{16}"));
    // The flag is read from a successful reply: a link that is turned down still answers with
    // success and says false in the body.
    const auto link = [&](std::string_view point, std::string_view verdict) {
        return post("/org/context/link-option",
                    {{"context_id", context}, {"manifold_point_id", point}, {"verdict", verdict}})
            .ok()
            .at("ok");
    };
    EXPECT_EQ(link("MP_SHARE", "permitted"), true);
    EXPECT_EQ(link("MP_SHARE", "APPROVED"), false);
    EXPECT_EQ(link("MP_NONE", "VETOED"), false);
    const auto permitted = get("/org/context/" + context + "/permitted").ok();
    ASSERT_EQ(permitted.at("permitted_options").size(), 1u);
    EXPECT_EQ(permitted.at("permitted_options").at(0).at("verdict"), "APPROVED");
    const auto state = get("/org/context/" + context + "/state").ok();
    EXPECT_EQ(state.at("state"), "partially_cleared");
    EXPECT_EQ(state.at("permitted_count"), 1);
    // An unknown deliberation is a successful reply with an error field here, whereas setting a
    // cut-off or closing reports it as a detail.
    EXPECT_EQ(get("/org/context/CTX_NONE/state").ok(),
              Json::parse(R"({"error": "Context CTX_NONE not found"})"));

    // Three days are 72 hours, and one less leaves 71, slightly under that when the service
    // checks. The expected text stops at the digit 7, which fits 70 and 71 alike.
    const auto soon = clock::now_ms() + engine::collective::MIN_NOTICE_MS - clock::HOUR_MS;
    EXPECT_THAT(post("/org/context/" + context + "/cutoff", {{"cutoff_at_ms", soon}})
                    .detail()
                    .get<std::string>(),
                testing::StartsWith("Cutoff must be at least 3 day(s) after announcement — got 7"));
    // 71 hours plus 2 make 73, an hour more than the notice demands.
    const auto later = soon + 2 * clock::HOUR_MS;
    EXPECT_EQ(post("/org/context/" + context + "/cutoff", {{"cutoff_at_ms", later}})
                  .ok()
                  .at("cutoff_at_ms"),
              later);
    EXPECT_EQ(post("/org/context/CTX_NONE/cutoff", {{"cutoff_at_ms", later}}).detail(),
              "No such DeliberationContext: CTX_NONE");
    // A cut-off that still lies ahead does not lock the graph.
    EXPECT_EQ(get("/org/gate-state").ok(), Json::parse(R"({"locked": false})"));

    const auto closed = post("/org/context/close",
                             {{"context_id", context}, {"chosen_option_text", "Share the nights"}})
                            .ok();
    EXPECT_EQ(get("/org/context/" + context + "/state").ok().at("decision_id"),
              closed.at("decision_id"));
    EXPECT_EQ(post("/org/context/close", {{"context_id", "CTX_NONE"}, {"chosen_option_text", "X"}})
                  .detail(),
              "No such DeliberationContext: CTX_NONE");
}

/// A deliberation announced long ago, whose cut-off has passed.
struct LockedOrgLaw : OrgLaw {
    // The hook runs inside the base constructor's body, when the base's members exist already.
    // That is why context belongs to OrgLaw: a member of this struct would not be constructed yet.
    LockedOrgLaw()
        : OrgLaw([this](const graph_store::KuzuDriver& graph) {
              namespace collective = engine::collective;
              // The fake time lasts until the lambda ends. The cut-off lies the full notice ahead
              // of it, which satisfies the check, and is long past once the real clock is back.
              const kit::FakeClock long_ago;
              context = collective::create_deliberation_context(graph, "Who works nights?");
              collective::set_deliberation_cutoff(graph, context,
                                                  clock::now_ms() + collective::MIN_NOTICE_MS)
                  .or_throw();
          }) {}
};

TEST_F(LockedOrgLaw, APassedCutOffStopsEveryEditUntilTheDeliberationCloses) {
    start();
    const auto gate = get("/org/gate-state").ok();
    EXPECT_EQ(gate.at("locked"), true);
    EXPECT_EQ(gate.at("context_id"), context);
    const auto law = ratify();
    // Ratifying and running a cascade are still allowed under the lock; what it stops is the
    // decisions that alter Leaves.
    post("/org/cascade/run", {{"law_id", law}}).ok();
    EXPECT_EQ(decide("L_NIGHTS", "retire").status, 423);
    EXPECT_EQ(decide("L_DAYS", "transform", {{"transform_name", "Shared rota"}}).status, 423);
    EXPECT_EQ(post("/nodes/create", {{"name", "X"}, {"description", "Y"}}).status, 423);
    // Keeping a Leaf changes nothing in the graph, so it passes the lock, even for one that was
    // not flagged.
    decide("L_CAKE", "keep").ok();
    // Matching an object compares its values, so this also shows that the two refused decisions
    // were not recorded.
    EXPECT_THAT(status().at("cascade_decisions"), ElementsAre("keep"));
    EXPECT_EQ(statuses().at("Night shifts"), "ACTIVE");

    // Closing is permitted while locked and lifts the lock, after which the retirement refused
    // earlier succeeds.
    post("/org/context/close", {{"context_id", context}, {"chosen_option_text", "Share"}}).ok();
    EXPECT_EQ(get("/org/gate-state").ok(), Json::parse(R"({"locked": false})"));
    decide("L_NIGHTS", "retire").ok();
}

}  // namespace
}  // namespace velmora::web
