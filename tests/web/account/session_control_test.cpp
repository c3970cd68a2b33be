#include <gmock/gmock.h>

#include "engine/collective/deliberation.hpp"
#include "engine/collective/gate.hpp"
#include "graph_store/group_admin.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"

namespace velmora::web {
namespace {

namespace collective = engine::collective;

std::int64_t count_of(const std::filesystem::path& file, std::string_view table) {
    return graph_store::get_driver(settings::data_directory() / file)
        .count(fmt::format("MATCH (n:{}) RETURN count(*)", table));
}

TEST(SessionControl, ShowsResetsAndClosesASession) {
    kit::Service service;
    const auto id = service.open_session();
    const auto session = "/session/" + id;
    EXPECT_EQ(service.post(session + "/reset-determine").ok(), Json({{"reset", true}}));
    const auto state = service.get(session + "/state").ok();
    EXPECT_EQ(state.at("active_db"), "~/.zeq-kg/User.db");
    EXPECT_EQ(state.at("phase"), 1);

    EXPECT_EQ(service.remove(session).ok().at("deleted"), id);
    EXPECT_EQ(service.remove(session).detail(), "Session not found");
    EXPECT_EQ(service.get(session + "/state").detail(), "Session not found: " + id);
}

TEST(SessionControl, ABackupHoldsTheLatestWriteAndTheSessionOutlivesAWipe) {
    kit::add_leaf(kit::seeded_graph(), "L1", "Run daily", "BOUGH_VITALITY");
    kit::Service service;
    const auto query = "?session_id=" + service.open_session();
    const auto back_up = [&](std::string_view file) {
        const auto backup = service.get("/graph/backup" + query);
        EXPECT_THAT(backup.headers.get("Content-Disposition").value_or(""),
                    testing::ContainsRegex("\"User_backup_[0-9]{8}_[0-9]{6}\\.db\""));
        kit::write_file(settings::data_directory() / file, backup.body);
    };

    service.post("/user/setup", {{"name", "Ada"}}).ok();
    back_up("before.db");
    EXPECT_EQ(count_of("before.db", "Person"), 1);
    EXPECT_EQ(count_of("before.db", "Project"), 1);

    // This write is only in the log when the graph goes.
    service.post("/user/name", {{"name", "Grace"}}).ok();
    EXPECT_EQ(service.remove("/graph/data" + query).ok().at("deleted"), true);
    back_up("after.db");
    service.stop();
    for (const auto* file : {"after.db", "User.db"}) {
        EXPECT_EQ(count_of(file, "Person") + count_of(file, "Project"), 0);
        EXPECT_EQ(count_of(file, "BasalEnd"), 16);
    }
}

TEST(SessionControl, NobodyWipesAGroupsGraphOrALockedOne) {
    kit::add_leaf(kit::seeded_graph("team.db"), "L1", "Ours");
    graph_store::save_group_admin("team", graph_store::found_group("team", "ann", "code").record)
        .or_throw();
    {
        const kit::FakeClock long_ago;
        const auto graph = kit::seeded_graph("locked.db");
        kit::add_leaf(graph, "L1", "Ours");
        const auto context = collective::create_deliberation_context(graph, "Which rota?");
        collective::set_deliberation_cutoff(graph, context,
                                            clock::now_ms() + collective::MIN_NOTICE_MS)
            .or_throw();
    }
    std::filesystem::create_symlink("team.db", settings::data_directory() / "alias.db");

    kit::Service service;
    const std::map<std::string, int> refusals{
        {"team.db", 403}, {"alias.db", 403}, {"locked.db", 423}};
    for (const auto& [file, status] : refusals) {
        const auto session = service.open_session({{"active_db", "~/.zeq-kg/" + file}});
        EXPECT_EQ(service.remove("/graph/data?session_id=" + session).status, status) << file;
    }
    service.stop();
    EXPECT_EQ(count_of("team.db", "Project") + count_of("locked.db", "Project"), 2);
}

}  // namespace
}  // namespace velmora::web
