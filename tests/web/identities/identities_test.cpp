#include <vector>

#include <gmock/gmock.h>

#include "graph_store/group_admin.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "support/lists.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

using testing::ElementsAre;

fs::path data(std::string_view name) {
    return settings::data_directory() / name;
}

void touch(std::string_view name) {
    kit::write_file(data(name), "x");
}

std::int64_t count_of(std::string_view file, std::string_view table) {
    return graph_store::get_driver(data(file))
        .count(fmt::format("MATCH (n:{}) RETURN count(*)", table));
}

TEST(Identities, AreListedByMarkerAndEachDeletionTakesOnlyItsOwn) {
    for (const auto* graph : {"Ann.db", "Ann_copy.db", "a_b.db", "Ann_B.db", "Ann-B.db"}) {
        kit::seeded_graph_file(graph);
    }
    for (const auto* file :
         {"Ann_onboarded", "Ann_reflect.json", "Ann_ledger.md", "Ann_apikey.json",
          "Ann_Smith_apikey.json", "Ann_copy_onboarded", "Ann_copy_context.md",
          "Ann_team_admin.json", "a_b_onboarded", "a_onboarded", "Ann_B_onboarded",
          "Ann-B_onboarded", "_deleted_onboarded"}) {
        touch(file);
    }
    kit::write_file(data("Ann_reflect_archive") / "old.json", "[]");
    fs::create_directories(data("_deleted_groups"));
    kit::seeded_graph_file("_deleted.db");

    kit::Service service;
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"),
              Json({"Ann-B", "Ann_B", "Ann_copy", "Ann", "_deleted", "a_b"}));

    // "Ann-B" is an identity of its own, which its sanitised name would miss.
    EXPECT_EQ(service.remove("/identity/Ann-B").detail(),
              "No such personal identity on this device");
    EXPECT_EQ(service.remove("/identity/a").status, 404);
    EXPECT_EQ(service.remove("/identity/%20").detail(), "Invalid name");
    EXPECT_EQ(service.remove("/identity/%20Ann%20").ok(),
              Json({{"deleted", "Ann"}, {"files_removed", 6}}));
    EXPECT_EQ(service.remove("/identity/_deleted").ok().at("files_removed"), 2);

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(settings::data_directory())) {
        left.push_back(entry.path().filename().string());
    }
    std::ranges::sort(left);
    EXPECT_THAT(left, testing::IsSupersetOf(
                          {"Ann-B.db", "Ann-B_onboarded", "Ann_B.db", "Ann_B_onboarded",
                           "Ann_Smith_apikey.json", "Ann_copy.db", "Ann_copy_context.md",
                           "Ann_copy_onboarded", "Ann_team_admin.json", "_deleted_groups"}));
    for (const auto* gone : {"Ann.db", "Ann_onboarded", "Ann_reflect.json", "Ann_ledger.md",
                             "Ann_apikey.json", "Ann_reflect_archive", "_deleted.db"}) {
        EXPECT_FALSE(fs::exists(data(gone))) << gone;
    }
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"),
              Json({"Ann-B", "Ann_B", "Ann_copy", "a_b"}));
}

TEST(Identities, TheSystemsGraphsAreNobodysAndNoNewNameTakesAnothersFiles) {
    for (const auto* graph : {"User", "shared", "sandbox", "Y_chat"}) {
        kit::seeded_graph_file(fmt::format("{}.db", graph));
        touch(fmt::format("{}_onboarded", graph));
    }
    kit::write_file(data("User_chat_archive") / "old.json", "[]");

    kit::Service service;
    // A graph that has a now-kept name already is still its owner's.
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"), Json({"User", "Y_chat"}));
    EXPECT_EQ(service.remove("/identity/shared").detail(),
              "No such personal identity on this device");
    EXPECT_EQ(service.remove("/identity/sandbox").status, 404);
    for (const auto* copy : {"shared", "sandbox", "individual", "projects", "User_chat",
                             "User_reflect", "User_think", "User_decide"}) {
        const auto reply =
            service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", copy}});
        EXPECT_EQ(reply.status, 400) << copy;
    }
    service.post("/graph/duplicate", {{"source_name", "Y_chat"}, {"new_name", "Y_copy"}}).ok();
    service.stop();
    EXPECT_EQ(count_of("shared.db", "BasalEnd"), 16);
    EXPECT_TRUE(fs::exists(data("User_chat_archive") / "old.json"));
    EXPECT_FALSE(fs::exists(data("User_chat.db")));
}

/// A session that names a new graph makes it, and so is held to the same names as a copy; a graph
/// that has such a name already is still opened.
TEST(Identities, NoSessionMakesAGraphUnderANameThatTheSystemKeeps) {
    kit::seeded_graph_file("Y_chat.db");
    kit::Service service;
    const auto opening = [&](const char* file, std::string_view mode = "individual") {
        return service.post("/session/create",
                            {{"velmora_mode", mode}, {"active_db", data(file).string()}});
    };
    for (const auto* kept : {"User_chat.db", "User_reflect_archive.db", "User_think.db"}) {
        EXPECT_EQ(opening(kept).status, 400) << kept;
        EXPECT_FALSE(fs::exists(data(kept))) << kept;
    }
    opening("Y_chat.db").ok();
    opening("Ann.db").ok();
    opening("shared.db", "organization").ok();
}

/// A name that ends as a side file's does is a graph of its own, and takes nothing of the graph
/// whose side file it looks like, nor does the graph's deletion take its files.
TEST(Identities, AreDeletedByTheExactNamesOfTheirFiles) {
    for (const auto* graph : {"Y.db", "Y_chat.db", "Y_reflect.db"}) kit::seeded_graph_file(graph);
    for (const auto* file : {"Y_onboarded", "Y_chat.json", "Y_chat_onboarded", "Y_chat_ledger.md",
                             "Y_reflect_onboarded", "Y_reflect.json"}) {
        touch(file);
    }
    kit::write_file(data("Y_chat_archive") / "old.json", "{}");
    kit::write_file(data("Y_reflect_archive") / "old.json", "{}");

    kit::Service service;
    EXPECT_EQ(service.remove("/identity/Y_chat").ok().at("files_removed"), 3);
    EXPECT_EQ(service.remove("/identity/Y_reflect").ok().at("files_removed"), 2);
    for (const auto* kept : {"Y.db", "Y_onboarded", "Y_chat.json", "Y_chat_archive/old.json",
                             "Y_reflect.json", "Y_reflect_archive/old.json"}) {
        EXPECT_TRUE(fs::exists(data(kept))) << kept;
    }
    EXPECT_EQ(service.remove("/identity/Y").ok().at("files_removed"), 6);
    EXPECT_THAT(lists::map(fs::directory_iterator(settings::data_directory()),
                           [](const auto& entry) { return entry.path().filename().string(); }),
                testing::Not(testing::Contains(testing::StartsWith("Y"))));
}

TEST(Identities, ACopyHoldsTheLatestWriteAndItsPortableSideFiles) {
    kit::seeded_graph_file();
    for (const auto* file : {"User_context.md", "User_ledger.md", "User_apikey.json"}) touch(file);
    graph_store::save_group_admin("Gone", graph_store::DeletedGroup{.group_name = "Gone"})
        .or_throw();

    kit::Service service;
    const auto session = service.open_session();
    service
        .post("/nodes/create", {{"session_id", session},
                                {"name", "Night rota"},
                                {"description", "Covering the night shift at the shelter weekly"}})
        .ok();
    EXPECT_EQ(
        service.post("/graph/duplicate", {{"source_name", " User "}, {"new_name", " Ada Lee "}})
            .ok(),
        Json::parse(R"({"ok": true, "new_name": "Ada_Lee",
                              "copied": ["Ada_Lee.db", "Ada_Lee_onboarded", "Ada_Lee_context.md",
                                         "Ada_Lee_usage.json"]})"));

    struct Refusal {
        const char* source;
        const char* copy;
        int status;
    };
    for (const auto& [source, copy, status] : std::vector<Refusal>{{"User", " ", 400},
                                                                   {"User", "User", 400},
                                                                   {"User", "../x", 400},
                                                                   {"User", "demo_session_1", 400},
                                                                   {"Nobody", "x", 404},
                                                                   {"User", "Ada Lee", 409},
                                                                   {"User", "Gone", 409}}) {
        EXPECT_EQ(
            service.post("/graph/duplicate", {{"source_name", source}, {"new_name", copy}}).status,
            status)
            << copy;
    }
    service.stop();
    EXPECT_EQ(count_of("Ada_Lee.db", "Project"), 1);
    EXPECT_FALSE(fs::exists(data("Ada_Lee_ledger.md")));
    EXPECT_FALSE(fs::exists(data("Gone.db")));
}

}  // namespace
}  // namespace velmora::web
