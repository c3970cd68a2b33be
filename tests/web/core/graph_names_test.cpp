#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

std::set<std::string> data_entries() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(settings::data_directory())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

using Send = std::function<kit::HttpReply(const kit::Service&, const std::string&)>;

struct Maker {
    const char* what;
    Send send;
};

/// Every request that can make a graph under a name that a client gives.
const std::vector<Maker> MAKERS{
    {"copy",
     [](const kit::Service& service, const std::string& name) {
         return service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}});
     }},
    {"group",
     [](const kit::Service& service, const std::string& name) {
         return service.post("/org/group/create",
                             {{"group_name", name}, {"creator_tag", "ann"}, {"invite_code", "c"}});
     }},
    {"session",
     [](const kit::Service& service, const std::string& name) {
         return service.post("/session/create", {{"active_db", "~/.zeq-kg/" + name + ".db"}});
     }},
    {"async party",
     [](const kit::Service& service, const std::string& name) {
         return service.post(
             "/mediate/async/session/create",
             {{"stakeholder_a", name}, {"stakeholder_b", "bob"}, {"contributor_tag", name}});
     }},
    {"other async party",
     [](const kit::Service& service, const std::string& name) {
         return service.post(
             "/mediate/async/session/create",
             {{"stakeholder_a", "ann"}, {"stakeholder_b", name}, {"contributor_tag", "ann"}});
     }},
    {"live party",
     [](const kit::Service& service, const std::string& name) {
         return service.post("/mediate/session/create",
                             {{"stakeholder_a", name}, {"stakeholder_b", "bob"}});
     }},
};

/// Names of side files and of the system's own graphs and folders, also with blanks around them or
/// characters drawn as nothing within.
TEST(GraphNames, NoRequestMakesAGraphUnderANameThatTheSystemKeeps) {
    for (const auto* graph : {"User.db", "shared.db", "demo_robin.db"}) {
        kit::seeded_graph_file(graph);
    }
    kit::write_file(settings::data_directory() / "User_onboarded", "");
    kit::Service service;
    const auto before = data_entries();

    for (const auto* name :
         {"User_chat", "User_apikey", "User_admin", "User\u200b_chat", "User_chat ", "projects",
          "_deleted_groups", "_unfinished", "individual", "test", "demo_x", " shared "}) {
        for (const auto& [what, send] : MAKERS) {
            EXPECT_EQ(send(service, name).status, 400) << what << " '" << name << "'";
        }
    }
    // The samples are opened only by the demonstration, which copies them.
    EXPECT_EQ(service.post("/session/create", {{"active_db", "~/.zeq-kg/demo_robin.db"}}).status,
              400);
    EXPECT_EQ(data_entries(), before);
}

/// Names that reach the console, the pages and the files stay one plain line that reads as it is
/// spelt.
TEST(GraphNames, ControlAndDirectionCharactersAreRefusedInEveryName) {
    kit::seeded_graph_file("Ann.db");
    kit::Service service;
    service.post("/project/create", {{"name", "Trip"}, {"participants", {"Ann"}}}).ok();
    const Json options = {{{"name", "Go\nnorth"}, {"desc", "By the coast"}},
                          {{"name", "Stay"}, {"desc", "At home"}}};
    struct Refused {
        const char* path;
        Json body;
    };
    for (const auto& [path, body] : std::vector<Refused>{
             {"/project/Trip/options", {{"options", options}}},
             {"/project/create", {{"name", "Trip\u0007"}, {"participants", Json::array()}}},
             {"/project/create", {{"name", "Home"}, {"participants", {"Ann\u202e"}}}},
             {"/graph/duplicate", {{"source_name", "Ann"}, {"new_name", "Ann\u202eevil"}}},
             {"/org/group/create",
              {{"group_name", "Crew"}, {"creator_tag", "a\u202eb"}, {"invite_code", "c"}}},
         }) {
        EXPECT_EQ(service.post(path, body).status, 400) << path << " " << body.dump();
    }
    EXPECT_EQ(service.get("/project/Trip").ok().at("options"), Json::array());
}

}  // namespace
}  // namespace velmora::web
