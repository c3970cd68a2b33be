#include <unistd.h>

#include <gmock/gmock.h>

#include <fmt/format.h>

#include "database/database.hpp"
#include "graph_store/driver.hpp"
#include "graph_store/upsert.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"

namespace velmora::web {
namespace {

using testing::HasSubstr;

struct Route {
    std::string method;
    std::string target;
    Json body = Json::object();
};

/// This test is the other program: it holds the person's graph before the service starts, and
/// Ann's once the service has let go of it, which it does beyond the few graphs that it keeps open.
TEST(GraphInUse, EveryRouteThatOpensAGraphThatAnotherProgramHoldsSaysSo) {
    const auto held_user = kit::seeded_graph("User.db");
    kit::Service service;
    const auto ann = service.open_session({{"active_db", "~/.zeq-kg/Ann.db"}});
    for (int k = 0; k < 5; ++k) {
        service.open_session({{"active_db", fmt::format("~/.zeq-kg/Other{}.db", k)}});
    }
    const auto held_ann = graph_store::get_driver(settings::data_directory() / "Ann.db");

    const std::vector<Route> routes{
        {"POST", "/session/create"},
        {"POST", "/session/create", {{"active_db", "~/.zeq-kg/Ann.db"}}},
        {"POST", "/user/setup", {{"name", "Ada"}}},
        {"POST", "/user/name", {{"name", "Ada"}}},
        {"GET", "/user/setup-status"},
        {"GET", "/nodes/list?session_id=" + ann},
        {"GET", "/graph/brief?session_id=" + ann},
        {"GET", "/tree/data?session_id=" + ann},
        {"POST", "/branches/create", {{"session_id", ann}, {"name", "Family"}}},
        {"POST", "/chat/turn", {{"session_id", ann}, {"input", "Hello"}}},
        {"POST", "/dialogue/turn", {{"session_id", ann}, {"input", "Hello"}}},
        {"POST", "/explore/think/start", {{"session_id", ann}}},
        {"POST", "/graph/duplicate", {{"source_name", "Ann"}, {"new_name", "Ann2"}}},
        {"DELETE", "/identity/Ann"},
    };
    const auto holder = fmt::format("is in use by another program, web_core_tests (process {}). "
                                    "Close that one first.",
                                    ::getpid());
    for (const auto& [method, target, body] : routes) {
        const auto answer = method == "GET"      ? service.get(target)
                            : method == "DELETE" ? service.remove(target)
                                                 : service.post(target, body);
        EXPECT_EQ(answer.status, 409) << method << " " << target << ": " << answer;
        EXPECT_THAT(json::field(answer.json(), "detail").text_or(), HasSubstr(holder))
            << method << " " << target;
    }
}

/// Whose name "ana" is cannot be read while the terminal program holds the person's graph, and a
/// name whose owner is unknown is not free.
TEST(GraphInUse, ANameWhoseOwnerCannotBeReadIsNotTaken) {
    const auto held_user = kit::seeded_graph("User.db");
    graph_store::upsert_node(held_user, "Person", "person_individual", {{"name", "ana"}});
    kit::write_file(settings::data_directory() / "User_onboarded", "");
    kit::Service service;
    const std::vector<Route> routes{
        {"POST", "/session/create", {{"active_db", "~/.zeq-kg/ana.db"}}},
        {"POST",
         "/mediate/async/session/create",
         {{"stakeholder_a", "ana"}, {"stakeholder_b", "ben"}, {"contributor_tag", "ana"}}},
    };
    for (const auto& [method, target, body] : routes) {
        const auto answer = service.post(target, body);
        EXPECT_EQ(answer.status, 409) << target << ": " << answer;
        EXPECT_THAT(json::field(answer.json(), "detail").text_or(),
                    HasSubstr("is in use by another program"))
            << target;
    }
    EXPECT_FALSE(std::filesystem::exists(settings::data_directory() / "ana.db"));
}

/// A name that the person gave is known without opening their graph, so another program may hold
/// it meanwhile.
TEST(GraphInUse, ANameThatWasSetIsKnownWhileItsGraphIsHeld) {
    kit::seeded_graph_file("User.db");
    {
        kit::Service service;
        service.open_session();
        service.post("/user/setup", {{"name", "ana"}}).ok();
    }
    const auto held_user = graph_store::get_driver(settings::data_directory() / "User.db");
    kit::Service service;
    const auto refused = service.post("/session/create", {{"active_db", "~/.zeq-kg/ana.db"}});
    EXPECT_EQ(refused.status, 409) << refused;
    EXPECT_THAT(json::field(refused.json(), "detail").text_or(),
                HasSubstr("'ana' is the name that the person of the graph User gave"));
}

/// A deletion that another program finished after a crash cut it short could not forget the
/// person's name; the service's start does, so that a new graph of that name is nobody's.
TEST(GraphInUse, APersonWhoseGraphIsGoneLeavesNoNameBehind) {
    kit::seeded_graph_file("User.db");
    {
        kit::Service service;
        service.open_session();
        service.post("/user/setup", {{"name", "ana"}}).ok();
    }
    database::remove_database(settings::data_directory() / "User.db");
    kit::Service service;
    service.open_session();
    const auto made = service.post("/session/create", {{"active_db", "~/.zeq-kg/ana.db"}});
    EXPECT_EQ(made.status, 200) << made;
}

}  // namespace
}  // namespace velmora::web
