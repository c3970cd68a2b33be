/*
 * Calls the reflect routes inside the test process, without a server, so that one fake clock
 * governs both the test and the code it calls. The fixture makes the graph and then a session on
 * it, and post sends each request for that session and expects status 200. Tests move the clock by
 * hand and ask what has fallen due or been swept.
 */
#include <chrono>

#include <gmock/gmock.h>

#include "graph_store/leaves.hpp"
#include "http/router.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "sessions/manager.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/graphs/lifespan.hpp"
#include "web/reflect/routes.hpp"

/// What depends on the passing of days: the monthly check-in, and a session that stays alive.
namespace velmora::web::reflect {
namespace {

using namespace std::chrono_literals;

class ClockTest : public testing::Test {
protected:
    ClockTest() {
        http::Router router;
        add_routes(router);
        handler = http::application_of(std::move(router)).handler;
    }

    // A wrong status is reported with path and answer but does not end the test; parsing the
    // answer goes on regardless.
    Json post(std::string_view path, Json body) {
        body["session_id"] = session;
        const auto answer = handler({.method = "POST",
                                     .path = std::string(path),
                                     .headers = {{"Content-Type", "application/json"}},
                                     .body = json::dump(body)});
        EXPECT_EQ(answer.status, 200) << path << ": " << answer.body;
        return json::parse(answer.body).value();
    }

    Json offer() { return post("/individual/checkin/status", Json::object()).at("offer"); }

    // Members are built in the order declared: the clock stands first so that the session is
    // created in fake time, and the graph's file comes before the session that names it.
    kit::FakeClock clock;
    http::Handler handler;
    // A session's graph is made with it.
    std::filesystem::path graph = kit::seeded_graph_file();
    std::string session =
        sessions::session_manager().create({.active_db = "~/.zeq-kg/User.db"})->session_id;
};

TEST_F(ClockTest, TheCheckinKeepsOneMonthlyClockForBothQuestions) {
    EXPECT_EQ(post("/individual/checkin/preferences", Json::object()),
              Json({{"checkin_opt_out", false}, {"abandonment_consent", nullptr}}));
    // Each firing moves 30 days and asks once; the last offer is returned, so month(2) passes over
    // one cycle and gives the next.
    const auto month = [&](int firings = 1) {
        Json last;
        for (int i = 0; i < firings; ++i) {
            clock.advance(30 * 24h);
            last = offer();
        }
        return last;
    };
    EXPECT_EQ(offer(), nullptr);
    clock.advance(30 * 24h - 1h);
    EXPECT_EQ(offer(), nullptr);
    // The missing hour completes the 30 days, so the boundary itself already counts as due.
    clock.advance(1h);
    EXPECT_EQ(offer(), Json({{"type", "completed"}, {"cycle", 1}}));
    // Making an offer uses the cycle up, so asking again at the same moment gives nothing.
    EXPECT_EQ(offer(), nullptr);
    // Cycles 2 and 3: the third carries the other question, which first asks for consent. With
    // consent given, cycle 6 asks it outright.
    EXPECT_EQ(month(2).at("type"), "abandonment_consent");

    post("/individual/checkin/consent", {{"consent", true}});
    EXPECT_EQ(month(3), Json({{"type", "abandonment"}, {"cycle", 6}}));

    post("/individual/checkin/opt-out", Json::object());
    EXPECT_EQ(month(), nullptr);
    EXPECT_EQ(post("/individual/checkin/preferences", Json::object()),
              Json({{"checkin_opt_out", true}, {"abandonment_consent", true}}));
    post("/individual/checkin/opt-out", {{"opt_out", false}});
    // The month that passed while opted out is still due, and it took no number: the count goes
    // from 6 to 7.
    EXPECT_EQ(offer(), Json({{"type", "completed"}, {"cycle", 7}}));
}

TEST_F(ClockTest, ThePickerListsActiveLeavesAndADormantOneKeepsItsStatus) {
    {
        // The member needs this-> because the local of the same name is already in scope in its
        // own initialiser.
        const auto graph = get_driver(this->graph);
        kit::add_leaf(graph, "L2", "Write", "BOUGH_MASTERY",
                      {{"desc_text", std::string(200, 'w')}});
        // A Leaf with no status is still listed as active, while the RELEASED one is left out.
        kit::add_leaf(graph, "L1", "Run", "BOUGH_VITALITY", {{"status", std::nullopt}});
        kit::add_leaf(graph, "L3", "Sing", "BOUGH_AESTHETICS", {{"status", "RELEASED"}});
    }
    const auto projects =
        post("/individual/checkin/active-projects", Json::object()).at("projects");
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects.at(0).at("name"), "Run");
    EXPECT_EQ(projects.at(1).at("desc").get<std::string>(), std::string(160, 'w'));

    EXPECT_EQ(post("/individual/checkin/confirm-dormant", {{"node_id", "L2"}}),
              Json({{"ok", true}}));
    // An unknown id is answered like a known one.
    EXPECT_EQ(post("/individual/checkin/confirm-dormant", {{"node_id", "none"}}),
              Json({{"ok", true}}));
    const auto graph = get_driver("~/.zeq-kg/User.db");
    // The clock was not moved in this test, so the confirmation carries its starting time.
    EXPECT_EQ(
        graph.query_one<std::int64_t>("MATCH (p:Project {id: 'L2'}) RETURN p.last_confirmed_at"),
        kit::FakeClock::START_MS);
    EXPECT_EQ(graph_store::find_leaf(graph, "L2")->status, "ACTIVE");
}

TEST_F(ClockTest, ASessionInUseForReflectOutlivesTheSweep) {
    post("/explore/think/start", Json::object());
    for (int hour = 0; hour < 3; ++hour) {
        clock.advance(1h);
        post("/explore/think/turn", {{"input", "/help"}});
        cleanup_stale_sessions();
    }
    post("/explore/org-think/start", Json::object());
    // The sweep comes 200 minutes after the start but 100 after the close, so closing has to count
    // as use.
    clock.advance(100min);
    post("/explore/org-think/close", Json::object());
    clock.advance(100min);
    cleanup_stale_sessions();
    EXPECT_TRUE(sessions::session_manager().get(session));
}

}  // namespace
}  // namespace velmora::web::reflect
