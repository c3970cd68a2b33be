#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "http/url.hpp"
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

fs::path data(std::string_view name) {
    return settings::data_directory() / name;
}

kit::HttpReply delete_identity(const kit::Service& service, std::string_view name) {
    return service.remove("/identity/" + http::percent_encode(name));
}

/// A name has one form on every path: what a session or a copy makes under it is listed in that
/// form, and a deletion of the same name removes exactly that graph, and never Jos_'s for José.
TEST(GraphNames, WhatIsMadeUnderANameIsListedAndDeletedInOneForm) {
    kit::seeded_graph_file("User.db");
    kit::seeded_graph_file("Jos_.db");
    for (const auto* marker : {"User_onboarded", "Jos__onboarded"}) {
        kit::write_file(data(marker), "");
    }
    // Where the marks of writes lie once the first is made.
    fs::create_directories(data("_unfinished"));
    kit::Service service;
    struct Case {
        const char* given;
        /// Nothing for a name that every path refuses.
        std::optional<std::string> form;
    };
    const std::vector<Case> cases{{" Dee ", "Dee"},     {"Dee Lee", "Dee_Lee"},
                                  {"%2F", "%2F"},       {"Jos\u00e9", "Jos\u00e9"},
                                  {"..", std::nullopt}, {".", std::nullopt}};
    const std::vector<std::string> makers{"copy", "session"};
    for (const auto& [what, send] : MAKERS) {
        if (std::ranges::find(makers, what) == makers.end()) continue;
        for (const auto& [given, form] : cases) {
            const auto before = data_entries();
            const auto made = send(service, given);
            const auto listed = service.get("/personal-graphs").ok().at("graphs");
            if (!form) {
                EXPECT_EQ(made.status, 400) << what << " '" << given << "'";
                EXPECT_EQ(data_entries(), before) << what << " '" << given << "'";
                continue;
            }
            EXPECT_TRUE(made.status == 200 || made.status == 201) << what << " '" << given << "'";
            EXPECT_THAT(listed, testing::Contains(*form)) << what << " '" << given << "'";
            EXPECT_EQ(listed.size(), 3) << what << " '" << given << "'";
            EXPECT_EQ(delete_identity(service, given).ok().at("deleted"), *form)
                << what << " '" << given << "'";
            EXPECT_EQ(data_entries(), before) << what << " '" << given << "'";
        }
    }
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"), Json({"Jos_", "User"}));
}

/// A graph that an earlier version made under a name with blanks around it is still found by its
/// own name, and its deletion leaves the graph whose name it looks like.
TEST(GraphNames, AGraphOfAnEarlierVersionIsReachedByItsOwnNameOnly) {
    for (const auto* graph : {" ann2 .db", "ann2.db", "...db"}) kit::seeded_graph_file(graph);
    for (const auto* file : {" ann2 _onboarded", " ann2 _context.md", "ann2_onboarded",
                             "ann2_context.md", ".._onboarded"}) {
        kit::write_file(data(file), "");
    }
    kit::Service service;
    // No page could name ".." in a path.
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"), Json({" ann2 ", "ann2"}));
    EXPECT_EQ(service.post("/session/create", {{"active_db", "~/.zeq-kg/ ann2 .db"}})
                  .ok()
                  .at("active_db"),
              "~/.zeq-kg/ ann2 .db");

    EXPECT_EQ(delete_identity(service, " ann2 ").ok().at("deleted"), " ann2 ");
    for (const auto* file : {" ann2 .db", " ann2 _onboarded", " ann2 _context.md"}) {
        EXPECT_FALSE(fs::exists(data(file))) << file;
    }
    for (const auto* file : {"ann2.db", "ann2_onboarded", "ann2_context.md"}) {
        EXPECT_TRUE(fs::exists(data(file))) << file;
    }
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"), Json({"ann2"}));
    EXPECT_EQ(delete_identity(service, "ann2").ok().at("deleted"), "ann2");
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
