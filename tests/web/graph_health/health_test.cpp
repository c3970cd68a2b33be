/*
 * Exercises the graph, claim, wipe, report and session-list endpoints over a running kit::Service
 * and checks the JSON, messages and status codes they return. Stored data is written to a database
 * file before the service starts, and the writing driver is dropped first, since Kuzu lets one
 * process at a time hold a database open for writing. The session then decides which file is read:
 * User.db by default, shared.db for an organisation, or the file named in active_db. Scripted
 * model replies stand in for the language model where a dialogue or report needs one.
 */
#include <future>

#include <gmock/gmock.h>

#include "engine/collective/deliberation.hpp"
#include "engine/collective/gate.hpp"
#include "graph_store/group_admin.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "support/crypto.hpp"
#include "support/text.hpp"
#include "web/dialogue/script.hpp"

namespace velmora::web::graph_health {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

/// In every prompt of a dialogue turn.
constexpr char DIALOGUE[] = "dialogue layer of a moral physics engine";

// Returns the keys in the object's own order. The lists expected below are not alphabetical, so
// they also pin the order in which the service writes its fields.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The prefix is 12 characters long, which is why some tests recover the bare id with substr(12).
// Further parameters must be added with "&".
std::string q(const std::string& session) {
    return "?session_id=" + session;
}

// Stores one pulse as a finished turn would leave it, unclaimed and still valid. The timestamp
// alone sets its place in the history, an empty score is stored as null, and the strain is passed
// as JSON text. A fresh uuid lets a test add many pulses without a key clash.
void add_pulse(const graph_store::KuzuDriver& graph, std::int64_t ts, std::optional<double> ie,
               std::string_view verdict, std::string_view maxim = "",
               std::string_view strain = "{}") {
    graph.execute("CREATE (:MetabolicPulse {id: $id, timestamp_ms: $ts, ie_score: $ie, "
                  "verdict: $verdict, maxim_text: $maxim, pillar_strain: $strain, "
                  "invalidated: false, owned: false, iis_found: false})",
                  {{"id", crypto::uuid4()},
                   {"ts", ts},
                   {"ie", ie},
                   {"verdict", verdict},
                   {"maxim", maxim},
                   {"strain", strain}});
}

/// Four Leaves on one end: they hold together as firmly as four can.
void add_four_on_one_end(const graph_store::KuzuDriver& graph) {
    for (const auto* id : {"P1", "P2", "P3", "P4"}) kit::add_leaf(graph, id, id, "BOUGH_CARE");
}

TEST(HealthPanel, AFreshGraphShowsEmptyValues) {
    kit::Service service;
    const auto session = service.open_session();
    const auto panel = service.get("/graph/health" + q(session)).ok();
    EXPECT_THAT(keys_of(panel),
                ElementsAre("current_ie", "pillar_strain", "all_contributors", "history",
                            "bandwidth", "pillar_loading", "hinders", "fiedler", "last_verdict",
                            "last_ks_delta", "last_transduction", "graph_health_score"));
    // Without data the panel still carries its full set of fields, each keeping its type: 0.0 for
    // the score, {} for maps, [] for lists, and null for single readings that do not exist yet.
    EXPECT_EQ(panel.at("current_ie"), 0.0);
    for (const auto* empty : {"pillar_strain", "bandwidth"})
        EXPECT_EQ(panel.at(empty), Json::object());
    for (const auto* empty : {"all_contributors", "history", "pillar_loading"})
        EXPECT_EQ(panel.at(empty), Json::array());
    EXPECT_EQ(panel.at("hinders"), Json({{"total", 0}, {"pairs", Json::array()}}));
    for (const auto* null : {"fiedler", "last_verdict", "last_ks_delta", "last_transduction"})
        EXPECT_TRUE(panel.at(null).is_null()) << null;
    EXPECT_EQ(panel.at("graph_health_score").at("owned_coherence").at("verdict"),
              "INSUFFICIENT_DATA");

    EXPECT_EQ(service.get("/graph/health?session_id=nobody").detail(), "Session not found: nobody");
    // A fractional limit is refused as invalid input and is not rounded to 2.
    EXPECT_EQ(service.get("/graph/health" + q(session) + "&limit=2.5").status, 422);
}

TEST(HealthPanel, SplitsTheLeavesAndNamesWhoHindersWhom) {
    add_four_on_one_end(kit::seeded_graph("one_end.db"));
    {
        // Two pairs, which only the conflict from the larger id to the smaller joins.
        const auto graph = kit::seeded_graph("pairs.db");
        for (const auto* id : {"P1", "P2", "P3", "P4"}) {
            // Compares the digit in the id: P1 and P2 go to Care, P3 and P4 to Mastery.
            const auto* end = id[1] < '3' ? "BOUGH_CARE" : "BOUGH_MASTERY";
            kit::add_leaf(graph, id, id);
            kit::add_edge(graph, id, "FURTHERS", end, {{"weight", 0.5}});
        }
        kit::add_edge(graph, "P3", "HINDERS", "P2", {{"weight", 0.3}});
    }
    {
        const auto graph = kit::seeded_graph("shared.db");
        kit::add_leaf(graph, "A1", "Fill orders", "BOUGH_MASTERY", {{"contributor", "amy"}});
        kit::add_leaf(graph, "Z1", "Raise a child", "BOUGH_CARE", {{"contributor", "zed"}});
        kit::add_leaf(graph, "Z2", "Rest", "BOUGH_CARE", {{"contributor", "zed"}});
        kit::add_edge(graph, "Z1", "HINDERS", "A1");
        kit::add_edge(graph, "Z2", "HINDERS", "A1");
        // Both ends of this conflict belong to zed, so it is left out of the count; the two edges
        // onto amy's A1 make the total of 2.
        kit::add_edge(graph, "Z1", "HINDERS", "Z2");
        add_pulse(graph, 1000, 0.41237, "COEXISTS", "Nights for all", R"({"zed": 0.3})");
        // This newer pulse has no maxim and tested nothing, so the panel has to look past it to
        // the pulse at 1000 for its score and strain.
        add_pulse(graph, 2000, 0.0, "COEXISTS");
    }
    kit::Service service;
    const auto panel_of = [&](const std::string& session) {
        return service.get("/graph/health" + q(session)).ok();
    };
    // Opens a session on one of the files seeded above, so a single service can read several
    // graphs.
    const auto on = [&](std::string_view file) {
        return service.open_session({{"active_db", fmt::format("~/.zeq-kg/{}", file)}});
    };

    // Four Leaves linked pairwise at full weight form a complete graph, whose second-smallest
    // Laplacian eigenvalue equals its number of nodes, 4.
    EXPECT_EQ(panel_of(on("one_end.db")).at("fiedler").at("lambda2"), 4.0);
    const auto split = panel_of(on("pairs.db")).at("fiedler");
    // A graph in two separate parts would give 0 here, so a positive value shows that the HINDERS
    // edge counts as a link between the pairs.
    EXPECT_EQ(split.at("lambda2"), 0.5316);
    const auto org = panel_of(service.open_org_session("amy"));
    EXPECT_EQ(org.at("hinders"),
              Json({{"total", 2}, {"pairs", {{{"a", "zed"}, {"b", "amy"}, {"cnt", 2}}}}}));
    EXPECT_EQ(org.at("all_contributors"), Json({"amy", "zed"}));
    // Nothing presses on an end, so the latest rule tested stands for the organisation's.
    EXPECT_EQ(org.at("current_ie"), 0.4124);
    EXPECT_EQ(org.at("pillar_strain"), Json({{"zed", 0.3}}));
    // Zed's two Leaves give Care a load of 2.0, against one Leaf on Mastery.
    EXPECT_EQ(org.at("pillar_loading").at(0), Json({{"id", "BOUGH_CARE"}, {"load", 2.0}}));
}

TEST(IeHistory, ChartsTheNewestVerdictsOldestFirstAndNoTurnThatTestedNothing) {
    {
        const auto graph = kit::seeded_graph();
        // A long maxim and a score with six decimals, to show the cut to 120 characters and the
        // rounding to 0.1235.
        add_pulse(graph, 1000, 0.123456, "APPROVED", std::string(300, 'm'));
        add_pulse(graph, 2000, 0.9, "MAINTENANCE");
        add_pulse(graph, 3000, 0.0, "PENDING");
        // An empty verdict is still charted, unlike MAINTENANCE and PENDING.
        add_pulse(graph, 4000, 0.5, "", "unnamed");
        add_pulse(graph, 5000, std::nullopt, "HARD_VETO");
        add_pulse(graph, 6000, 0.75, "SOFT_FAIL", "newest");
    }
    kit::Service service;
    const auto session = q(service.open_session());
    const auto chart = [&](std::string_view limit = "") {
        return service.get(fmt::format("/graph/ie-history{}{}", session, limit)).ok().at("points");
    };

    const auto all = chart();
    // Of six pulses three remain: those at 1000, 4000 and 6000. Maintenance and pending turns
    // tested nothing, and the veto at 5000 has no score to plot.
    ASSERT_THAT(all, SizeIs(3));
    EXPECT_EQ(all.at(0), Json({{"ts", 1000},
                               {"ie", 0.1235},
                               {"verdict", "APPROVED"},
                               {"maxim", std::string(120, 'm')},
                               {"owned", false},
                               {"maxim_text", std::string(300, 'm')}}));
    EXPECT_EQ(all.at(1).at("verdict"), "");
    // The newest two are asked for; the one without a score is dropped after that.
    EXPECT_EQ(chart("&limit=2"), Json::array({all.at(2)}));
    // The newest three are 6000, 5000 and 4000; 5000 drops out for want of a score, and the rest
    // are turned round to run oldest first.
    EXPECT_EQ(chart("&limit=3"), Json::array({all.at(1), all.at(2)}));
    EXPECT_EQ(chart("&limit=-1"), Json::array());

    const auto panel = service.get("/graph/health" + session + "&limit=3").ok();
    ASSERT_THAT(panel.at("history"), SizeIs(3));
    // The panel's history runs newest first, the reverse of the chart, and keeps the pulse without
    // a score, showing it as 0.0.
    EXPECT_EQ(panel.at("history").at(0).at("maxim_text"), "newest");
    EXPECT_EQ(panel.at("history").at(1).at("ie_score"), 0.0);
    EXPECT_EQ(panel.at("history").at(2).at("verdict"), "");
    // The limit does not narrow this average: (0.123456 + 0.5 + 0.75) / 3 = 0.4578. The pulse at
    // 1000 counts although it lies outside the three in the history.
    EXPECT_EQ(panel.at("graph_health_score").at("all_incoherence"),
              Json({{"avg_ie", 0.4578}, {"n_all", 3}}));
}

TEST(Claims, ClaimingTheLastVerdictsMaximCountsItAsOwned) {
    kit::Service service;
    dialogue::script_dialogues(service.model);
    const auto session = service.open_session();
    const auto claim = [&](const std::string& id, std::string_view text) {
        return service.post("/graph/claim-maxim", {{"session_id", id}, {"maxim_text", text}});
    };
    // Blank text means "the last verdict's maxim", and this session has no verdict yet to fall
    // back on.
    EXPECT_EQ(claim(session, "  ").detail(),
              "No maxim text provided and no last verdict on record.");
    EXPECT_EQ(claim(service.open_org_session("amy"), dialogue::MAXIM).detail(),
              "Ownership claims are individual track only.");

    // Carries one session through the scripted dialogue as far as a verdict. The lines must be
    // sent in this order, since each turn continues from the state the one before it left.
    for (const auto* line : {dialogue::DILEMMA, "I gave my word.", "yes", "Go on."}) {
        service.post("/dialogue/turn", {{"session_id", session}, {"input", line}}).ok();
    }
    // Asks the service again on each call, so the count can be compared before and after a claim.
    const auto owned = [&] {
        return service.get("/graph/health" + q(session))
            .ok()
            .at("graph_health_score")
            .at("owned_coherence")
            .at("n_owned");
    };
    EXPECT_EQ(owned(), 0);
    // A maxim that matches no pulse is answered normally with claimed false, not with an error.
    EXPECT_EQ(claim(session, "no such maxim").ok().at("claimed"), false);
    EXPECT_EQ(claim(session, "").ok(), Json({{"claimed", true}, {"maxim_text", dialogue::MAXIM}}));
    EXPECT_EQ(owned(), 1);
    const auto points = service.get("/graph/ie-history" + q(session)).ok().at("points");
    // The chart runs oldest first, so the pulse just claimed is the last point.
    EXPECT_EQ(points.back().at("owned"), true);
    const auto panel = service.get("/graph/health" + q(session)).ok();
    EXPECT_EQ(panel.at("last_verdict"), "APPROVED");
    EXPECT_TRUE(panel.at("last_ks_delta").is_null());
    const auto report =
        service.post("/report/generate", {{"session_id", session}, {"mode", "verdict"}}).ok();
    // The verdict comes from this session's own dialogue; an organisation that has held none gets
    // "history" instead, as the Report test shows.
    EXPECT_EQ(report.at("data").at("verdict_source"), "session");
    EXPECT_EQ(report.at("data").at("last_verdict").at("formal_maxim"), dialogue::MAXIM);
}

TEST(Wipe, ClearsLeavesAndBranchesForGoodAndKeepsEverythingElse) {
    {
        const auto graph = kit::seeded_graph();
        kit::add_contributor(graph, "ann");
        kit::add_branch(graph, "B1", "Stay well", "BOUGH_VITALITY");
        kit::add_leaf(graph, "L1", "Run daily", "B1");
        kit::add_leaf(graph, "L2", "Swim", "BOUGH_VITALITY");
        add_pulse(graph, 1000, 0.2, "APPROVED");
    }
    // Held by pointer so that the service can be destroyed mid-test, before the test opens the
    // same database itself.
    auto service = std::make_unique<kit::Service>();
    EXPECT_EQ(service->post("/graph/wipe?session_id=nobody").detail(), "Session not found");
    const auto session = q(service->open_session());
    EXPECT_EQ(service->post("/graph/wipe" + session).ok(), Json({{"wiped", true},
                                                                 {"deleted_projects", 2},
                                                                 {"deleted_personalends", 1},
                                                                 {"db", "~/.zeq-kg/User.db"}}));
    // Wiping an empty graph succeeds and reports zero.
    EXPECT_EQ(service->post("/graph/wipe" + session).ok().at("deleted_projects"), 0);
    // Killed, not stopped, so the counts below show what the wipe had already put on disk without
    // help from an orderly shutdown.
    service->process.kill();
    service.reset();

    const auto graph = graph_store::get_driver("~/.zeq-kg/User.db");
    const auto count = [&](std::string_view table) {
        return graph.count(fmt::format("MATCH (n:{}) RETURN count(*)", table));
    };
    EXPECT_EQ(count("Project") + count("PersonalEnd"), 0);
    // The seeded ends stay, as do the contributor and the pulse; without the ends, new Leaves
    // would have nothing to attach to.
    EXPECT_EQ(count("BasalEnd"), 16);
    EXPECT_EQ(count("Contributor"), 1);
    EXPECT_EQ(count("MetabolicPulse"), 1);
}

TEST(Wipe, DeletesNothingFromAGroupsGraphOrALockedOne) {
    kit::add_leaf(kit::seeded_graph("team.db"), "L1", "Ours");
    // The saved admin record, under the same name as team.db, is what marks that file as a group's
    // graph.
    graph_store::save_group_admin("team", graph_store::found_group("team", "ann", "code").record)
        .or_throw();
    {
        // A cutoff needs at least MIN_NOTICE_MS of notice, so it cannot be set in the past
        // directly. Under the fake clock it lies just far enough ahead; when the scope ends and
        // real time returns, it has long gone by and the graph is locked.
        const kit::FakeClock long_ago;
        const auto graph = kit::seeded_graph("shared.db");
        kit::add_leaf(graph, "L1", "Ours");
        const auto context = engine::collective::create_deliberation_context(graph, "Which rota?");
        engine::collective::set_deliberation_cutoff(
            graph, context, clock::now_ms() + engine::collective::MIN_NOTICE_MS)
            .or_throw();
    }
    kit::Service service;
    const auto wipe = [&](const std::string& session) {
        return service.post("/graph/wipe" + q(session));
    };
    EXPECT_EQ(wipe(service.open_session({{"active_db", "~/.zeq-kg/team.db"}})).status, 403);
    EXPECT_EQ(wipe(service.open_org_session("ann")).detail(),
              "Graph is locked pending assessment reveal.");
    // The lock belongs to the graph and not to the track: a personal session opened on shared.db
    // is refused as well.
    EXPECT_EQ(wipe(service.open_session({{"active_db", "~/.zeq-kg/shared.db"}})).status, 423);
    // The service must let go of both files before the test opens them to count their Leaves.
    service.stop();
    for (const auto* file : {"team.db", "shared.db"}) {
        EXPECT_EQ(graph_store::get_driver(settings::data_directory() / file)
                      .count("MATCH (p:Project) RETURN count(p)"),
                  1)
            << file;
    }
}

TEST(GraphViews, TheMapAgreesWithTheListAndAFreshGraphHasNoBrief) {
    kit::Service service;
    const auto fresh = q(service.open_session());
    EXPECT_EQ(service.get("/graph/brief" + fresh).ok(),
              Json({{"brief", nullptr}, {"whole_brief", nullptr}}));
    EXPECT_EQ(service.get("/graph/ends?session_id=nobody").status, 404);

    service
        .post("/nodes/create", {{"session_id", fresh.substr(12)},
                                {"name", "Run daily"},
                                {"description", "I run five kilometres every single morning"},
                                {"basal_connections", {"BOUGH_VITALITY"}}})
        .ok();
    const auto ends = service.get("/graph/ends" + fresh).ok();
    const auto listed = service.get("/nodes/list" + fresh).ok().at("projects");
    ASSERT_THAT(listed, SizeIs(1));
    EXPECT_EQ(ends.at("total_projects"), 1);
    EXPECT_EQ(ends.at("total_pillars"), 16);
    const auto leaf = std::ranges::find_if(
        ends.at("nodes"), [](const Json& node) { return node.at("kind") == "leaf"; });
    // Stops the test here if the map holds no leaf, as the next line dereferences the iterator.
    ASSERT_NE(leaf, ends.at("nodes").end());
    EXPECT_EQ(leaf->at("id"), listed.at(0).at("id"));
    EXPECT_THAT(service.get("/graph/brief" + fresh).ok().at("brief").get<std::string>(),
                StartsWith("PERSONAL CONTEXT"));

    // The model is given the person's words cut short; the page shows them whole.
    const std::string mother =
        "Visiting and helping my mother each week as she grows older and frailer";
    service
        .post("/branches/create", {{"session_id", fresh.substr(12)},
                                   {"name", "Caring for my mother"},
                                   {"description", mother},
                                   {"basal_connections", {"BOUGH_CARE"}}})
        .ok();
    const auto briefs = service.get("/graph/brief" + fresh).ok();
    EXPECT_THAT(briefs.at("brief").get<std::string>(), Not(HasSubstr(mother)));
    // The description has 71 characters, so the model's brief cuts it at 55 and closes the bracket
    // straight after, while the whole brief keeps the full text.
    EXPECT_THAT(briefs.at("brief").get<std::string>(), HasSubstr(text::head(mother, 55) + ")"));
    EXPECT_THAT(briefs.at("whole_brief").get<std::string>(), HasSubstr("(" + mother + ")"));
}

TEST(SessionList, OnlyTheAdministratorsKeyListsTheSessions) {
    // The settings hold the key's SHA-256 digest; the caller sends the key itself in the
    // X-Admin-Key header.
    kit::Service service(fmt::format("OPERATOR_MODE = true\nADMIN_KEY_SHA256 = \"{}\"",
                                     crypto::sha256_hex("open sesame")));
    const auto list = [&](http::Headers headers) {
        return service.send("GET", "/admin/sessions", "", std::move(headers));
    };
    EXPECT_EQ(list({}).detail(), "Administrator key required.");
    EXPECT_EQ(list({{"X-Admin-Key", "open sesame!"}}).status, 403);
    // The right key works before any session is open and yields an empty list, not an error.
    EXPECT_EQ(list({{"X-Admin-Key", "open sesame"}}).ok(), Json({{"sessions", Json::array()}}));

    const auto first = service.open_session();
    const auto second = service.open_org_session("amy");
    const auto listed = list({{"X-Admin-Key", "open sesame"}}).ok().at("sessions");
    ASSERT_THAT(listed, SizeIs(2));
    EXPECT_THAT(keys_of(listed.at(0)), ElementsAre("session_id", "velmora_mode", "contributor_tag",
                                                   "phase", "depth", "created_at", "last_active"));
    EXPECT_EQ(listed.at(0).at("session_id"), first);
    EXPECT_EQ(listed.at(1).at("contributor_tag"), "amy");
    // Listing must not count as activity: a second call returns the same entries, last_active
    // included.
    EXPECT_EQ(list({{"X-Admin-Key", "open sesame"}}).ok().at("sessions"), listed);

    kit::Service unset;
    EXPECT_EQ(unset.send("GET", "/admin/sessions", "", {{"X-Admin-Key", ""}}).status, 403);
}

TEST(Report, EachTrackGetsItsKeysAndAVerdictReportNeedsAVerdict) {
    {
        const auto graph = kit::seeded_graph("shared.db");
        // Bob is named before ann in the strain, and the report's affected_agents must keep that
        // order.
        add_pulse(graph, 1000, 0.12, "STRUCTURAL_EXCLUSION", "Nights for all",
                  R"({"bob": 0.3, "ann": 0.9})");
        add_pulse(graph, 2000, 0.0, "MAINTENANCE");
        kit::add_leaf(graph, "A1", "Fill orders", "BOUGH_MASTERY", {{"attributed_by", "ann"}});
        kit::add_branch(graph, "B1", "Rest", "", {{"attributed_by", "bob"}});
    }
    kit::seeded_graph("sandbox.db");
    kit::Service service;
    service.model.on("", "The report.");
    const auto report = [&](const std::string& session, std::string_view mode) {
        return service.post("/report/generate",
                            {{"session_id", session}, {"mode", mode}, {"concern", "  Rest?\n"}});
    };
    const auto person = service.open_session();
    const auto data = report(person, "snapshot").ok().at("data");
    EXPECT_THAT(keys_of(data), SizeIs(22));
    EXPECT_EQ(data.at("concern"), "Rest?");
    EXPECT_EQ(data.at("contributor"), "individual");
    // The group name is the database file's name without its extension, here User.db.
    EXPECT_EQ(data.at("group"), "User");
    // Eight ends are listed, though a fresh graph has 16 and no Leaf on any of them.
    EXPECT_THAT(data.at("zero_pillars"), SizeIs(8));
    EXPECT_EQ(keys_of(report(service.open_session({{"velmora_mode", "test"}}), "").ok().at("data"))
                  .size(),
              17);

    const auto org = report(service.open_org_session("ann"), "verdict").ok();
    EXPECT_EQ(org.at("report"), "The report.");
    EXPECT_THAT(keys_of(org.at("data")), SizeIs(19));
    EXPECT_EQ(org.at("data").at("verdict_source"), "history");
    // Ann takes part through her Leaf; bob, who has just a Branch, is not counted.
    EXPECT_EQ(org.at("data").at("participants"), Json({"ann"}));
    EXPECT_EQ(org.at("data").at("coverage_summary"), Json({{"ann", {"Mastery"}}}));
    // Built from the stored pulse at 1000, passing over the newer maintenance turn. The pulse was
    // saved with iis_found false, so the true here does not come from that column; the agents are
    // the strain's keys and ks_delta is the pulse's score.
    EXPECT_EQ(org.at("data").at("last_verdict").at("rights_result"),
              Json({{"verdict", "STRUCTURAL_EXCLUSION"},
                    {"iis_found", true},
                    {"affected_agents", {"bob", "ann"}},
                    {"ks_delta", 0.12},
                    {"ks_fractions", Json::object()}}));

    // A snapshot report leaves no verdict behind, so this session still has none to report on.
    EXPECT_EQ(report(person, "verdict").detail(),
              "No verdict on record for this session. Run a dialogue to verdict first, or use "
              "mode=snapshot.");
    service.model.fail_on("");
    const auto failed = report(person, "snapshot");
    EXPECT_EQ(failed.status, 500);
    EXPECT_THAT(failed.detail().get<std::string>(), StartsWith("Report generation failed: "));
}

TEST(Report, AnOrganisationWithoutARightsTestIsToldSo) {
    // A maintenance turn is not a rights test, even when it carries a score.
    add_pulse(kit::seeded_graph("shared.db"), 1000, 0.4, "MAINTENANCE");
    kit::Service service;
    EXPECT_EQ(service
                  .post("/report/generate",
                        {{"session_id", service.open_org_session("ann")}, {"mode", "verdict"}})
                  .detail(),
              "No rights test on record for this graph yet. Run a proposal through Discern "
              "first, or use mode=snapshot.");
}

TEST(HealthPanel, NeitherThePanelNorTheReportWaitsForATurn) {
    kit::Service service;
    dialogue::script_dialogues(service.model);
    service.model.on("governance", "The report.");
    // Blocks the model's answer to dialogue prompts, which keeps the turn in progress while the
    // other requests are made. The report's prompt is scripted separately and is not held.
    service.model.hold(DIALOGUE);
    const auto session = service.open_session();
    // The launch policy matters: a deferred task would not start until get(), and the wait below
    // would never end.
    auto turn = std::async(std::launch::async, [&] {
        return service.post("/dialogue/turn",
                            {{"session_id", session}, {"input", dialogue::DILEMMA}});
    });
    // Makes sure the turn has reached the model. Without this the two requests might finish before
    // the turn began and prove nothing.
    service.model.wait_for_calls(DIALOGUE);
    EXPECT_EQ(service.get("/graph/health" + q(session)).status, 200);
    EXPECT_EQ(service.post("/report/generate", {{"session_id", session}}).status, 200);
    // Must come before turn.get(), which would otherwise wait for a reply that is still held back.
    service.model.release();
    EXPECT_EQ(turn.get().status, 200);
}

}  // namespace
}  // namespace velmora::web::graph_health
