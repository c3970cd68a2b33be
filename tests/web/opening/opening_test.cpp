/*
 * Drives a running service over HTTP through the opening of a session: who may ask, which graph
 * may be named, and what suggestion or brief comes back. Group sessions are opened through
 * brief_for, which hands back just the brief. Where a test fills a graph itself, the driver lives
 * in an inner scope or a temporary and is gone before the service starts. Effects that outlive a
 * request are read back from disk, the graph itself after the service has stopped.
 */
#include <future>

#include <gmock/gmock.h>

#include "engine/groups/attributed_ends.hpp"
#include "engine/groups/group_brief.hpp"
#include "engine/groups/notifications.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "support/files.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;
namespace groups = engine::groups;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

graph_store::KuzuDriver group_graph() {
    auto graph = kit::seeded_graph("shared.db");
    for (const std::string tag : {"ann", "bo", "cy"}) {
        kit::add_leaf(graph, tag + "_leaf", "Work of " + tag, "BOUGH_CARE", {{"contributor", tag}});
    }
    return graph;
}

std::string brief_for(const kit::Service& service, std::string_view tag) {
    const auto opened = service.post("/session/create",
                                     {{"velmora_mode", "organization"}, {"contributor_tag", tag}});
    return opened.ok().at("brief").get<std::string>();
}

TEST(Service, ServesPagesToItsOwnOriginAndSurvivesNonsense) {
    kit::write_file(files::resource_directory() / "web/firstlaunch.html", "<p>Hello");
    kit::Service service;
    const auto page = service.get("/?any=thing");
    EXPECT_EQ(page.body, "<p>Hello");
    EXPECT_EQ(page.headers.get("Cache-Control"), "no-store");
    EXPECT_EQ(service.get("/static/firstlaunch.html").status, 200);
    // %2F decodes to a slash, so this name would climb out of the static folder; it must be
    // answered as not found.
    EXPECT_EQ(service.get("/static/..%2Fvelmora_settings.example.toml").status, 404);

    EXPECT_EQ(
        service.send("POST", "/session/create", "{}", {{"Origin", "http://evil.example"}}).status,
        403);
    EXPECT_EQ(service.send("POST", "/session/create", "{\"cut").status, 422);
    EXPECT_EQ(service.post("/session/create", {{"is_public_authority", "yes"}}).status, 422);

    const auto paths = service.get("/openapi.json").ok().at("paths");
    EXPECT_TRUE(paths.contains("/health") && !paths.contains("/"));
    EXPECT_EQ(service.get("/health").ok().at("status"), "ok");

    // The first service still holds the port, so a second one must give up with exit code 1.
    kit::Process second(
        {kit::program("velmora_api"), {"--port", std::to_string(service.process.port())}});
    EXPECT_EQ(second.wait_for_exit(), 1);
}

TEST(Opening, ParallelFirstRequestsSeedOneGraphAndShutdownKeepsIt) {
    kit::Service service;
    std::vector<std::future<Json>> requests;
    for (int n = 0; n < 3; ++n) {
        // The async policy puts each request on its own thread; a deferred one would not run until
        // get() and the race would vanish.
        requests.push_back(std::async(std::launch::async, [&] {
            return service.post("/session/create", Json::object()).ok();
        }));
    }
    int first_logins = 0;
    for (auto& request : requests) {
        const auto opened = request.get();
        // The comparison adds 1 for true and 0 for false, so the sum counts the requests told they
        // came first. Of three racing requests exactly one may be.
        first_logins += opened.at("first_login") == true;
        EXPECT_EQ(opened.at("active_db"), "~/.zeq-kg/User.db");
        EXPECT_THAT(opened.at("suggestion").get<std::string>(), StartsWith("Your graph is empty."));
    }
    EXPECT_EQ(first_logins, 1);
    EXPECT_THAT(kit::read_file(settings::data_directory() / "User_usage.json"),
                HasSubstr("\"login_count\": 3"));

    // Stopping comes before the last two checks: the shutdown line has to be in the output, and
    // the graph is then opened from the test's own process.
    service.stop();
    EXPECT_THAT(service.process.output(), HasSubstr("[API SHUTDOWN]: "));
    EXPECT_EQ(graph_store::get_driver("~/.zeq-kg/User.db")
                  .count("MATCH (:BasalEnd)-[r]->(:BasalEnd) RETURN count(r)"),
              64);
}

TEST(Opening, AClientMayNameOnlyAGraphOfTheDataDirectory) {
    const kit::TemporaryFolder outside;
    kit::Service service;
    // This link has an acceptable name inside the data directory but leads out of it. The next one
    // is the reverse, a path outside that leads to a graph inside.
    fs::create_symlink(outside.path() / "x.db", settings::data_directory() / "out.db");
    fs::create_symlink(kit::seeded_graph_file("Bo.db"), outside / "in.db");
    // The explicit length of 15 keeps the NUL byte and the ".db" behind it; without it the string
    // would end after "a", at 11 characters.
    for (const std::string& name : std::vector<std::string>{
             "~/.zeq-kg/../x.db", "~/.zeq-kg/User_apikey.json", "~/.zeq-kg/projects/p.db",
             "~/.zeq-kg/out.db", outside / "in.db", "x.db", std::string("~/.zeq-kg/a\0.db", 15)}) {
        EXPECT_EQ(service.post("/session/create", {{"active_db", name}}).status, 400) << name;
    }
    const auto opened =
        service
            .post("/session/create", {{"active_db", "~/.zeq-kg/./Bo.db"}, {"velmora_mode", "foo"}})
            .ok();
    EXPECT_EQ(opened.at("active_db"), "~/.zeq-kg/./Bo.db");
    EXPECT_EQ(opened.at("velmora_mode"), "foo");
}

TEST(Opening, SuggestsLookingAtAVetoThatStillStands) {
    {
        const auto graph = kit::seeded_graph();
        kit::add_leaf(graph, "L1", "Run");
        graph_store::upsert_node(graph, "MetabolicPulse", "1",
                                 {{"verdict", "HARD_VETO"}, {"timestamp_ms", 1}});
        // The later approval is marked invalidated, so the earlier hard veto is still the verdict
        // that counts.
        graph_store::upsert_node(
            graph, "MetabolicPulse", "2",
            {{"verdict", "APPROVED"}, {"timestamp_ms", 2}, {"invalidated", true}});
    }
    const kit::Service service;
    EXPECT_THAT(
        service.post("/session/create", Json::object()).ok().at("suggestion").get<std::string>(),
        HasSubstr("hard veto"));
}

TEST(Opening, SimultaneousBriefingsEachCarryTheirOwnKeyAndNobodyElsePays) {
    group_graph();
    for (const std::string tag : {"ann", "bo"}) {
        kit::write_file(settings::data_directory() / (tag + "_apikey.json"),
                        R"({"api_key": "sk-proj-)" + tag + "\"}");
    }
    kit::Service service("");
    service.model.on("", "What happened?");
    service.model.hold("");
    auto ann = std::async(std::launch::async, brief_for, std::cref(service), "ann");
    // Waiting for ann's call before bo starts fixes the order, which lets calls[0] and calls[1] be
    // checked by name below.
    service.model.wait_for_calls("", 1);
    auto bo = std::async(std::launch::async, brief_for, std::cref(service), "bo");
    // Both calls are now in flight together, so a key kept in shared state would show up in the
    // wrong call. The release must precede get(), which blocks until the brief arrives.
    service.model.wait_for_calls("", 2);
    service.model.release();
    EXPECT_EQ(ann.get(), "What happened?");
    EXPECT_EQ(bo.get(), "What happened?");

    // cy has a Leaf but no key file. The call count stays at 2, so this opening borrowed nobody's
    // key.
    EXPECT_EQ(brief_for(service, "cy"), "");
    const auto calls = service.model.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].api_key, "sk-proj-ann");
    EXPECT_EQ(calls[1].api_key, "sk-proj-bo");
}

TEST(Opening, AContributorHearsWhatHappenedWhileTheyWereAway) {
    {
        const auto graph = group_graph();
        // The list beside the text names whose accounts are already in the brief: ann is told hers
        // is on record, while bo is still asked.
        groups::save_group_brief(graph, {"The night shift ends.", {"ann"}}).or_throw();
        groups::write_attributed_end(graph, {"ann", "Sleep", "Eight hours", "BOUGH_VITALITY", "bo"})
            .value();
        groups::write_notification(graph, {.recipient = "ann",
                                           .type = groups::NotificationType::Contestation,
                                           .message = "Contested."});
    }
    kit::Service service;
    EXPECT_THAT(
        brief_for(service, "ann"),
        AllOf(StartsWith("NOTIFICATIONS:\n  ⚠️  Contested.\n\nENDS ATTRIBUTED TO YOU (1):\n"),
              HasSubstr("\n\n  1. [Project] Sleep (attributed by: bo)\n     Eight hours\n\nReply"),
              HasSubstr("\n\n---\n\nYour briefing is already on record.")));
    // The first opening used the notification up, so a second one must not repeat it.
    EXPECT_THAT(brief_for(service, "ann"), Not(HasSubstr("NOTIFICATIONS")));

    // The canned answer is keyed to text that holds ann's account, so bo gets it only if that
    // account reached the prompt.
    service.model.on("accounts):\nThe night shift ends.", "And your account?");
    EXPECT_EQ(brief_for(service, "bo"), "And your account?");
}

}  // namespace
}  // namespace velmora::web
