#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "graph_store/upsert.hpp"
#include "http/url.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"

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

fs::path data(std::string_view name) {
    return settings::data_directory() / name;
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

/// Those that take a name that is not a graph's own, but that a graph may come to be named after.
const std::vector<Maker> OTHER_NAMERS{
    {"setup",
     [](const kit::Service& service, const std::string& name) {
         return service.post("/user/setup", {{"name", name}});
     }},
    {"project",
     [](const kit::Service& service, const std::string& name) {
         return service.post("/project/create", {{"name", name}, {"participants", Json::array()}});
     }},
    {"participant",
     [](const kit::Service& service, const std::string& name) {
         // A project of its own each time, in which nobody else is the same person.
         static int trips = 0;
         return service.post("/project/create",
                             {{"name", fmt::format("Trip {}", ++trips)}, {"participants", {name}}});
     }},
    {"join tag",
     [](const kit::Service& service, const std::string& name) {
         return service.post("/org/group/Crew/join",
                             {{"contributor_tag", name}, {"invite_code", "c"}});
     }},
};

struct NameCase {
    std::string name;
    /// What every path answers, but those that `others` names.
    int status;
    /// Those that answer 200 instead: a project, whose files keep apart from the graphs, takes the
    /// names that the system keeps for its own, and a name that only reaches a graph, as a
    /// participant's or a member's, makes none that could be taken for another.
    std::set<std::string> others = {};
};

bool answers_200(const kit::HttpReply& reply) {
    return reply.status == 200 || reply.status == 201;
}

/// Every path that makes a graph, a person or a party takes a name by one rule, and only the
/// ordinary names pass it. The device's person is "ana" in User.db, and bob, of bob2.db, is a
/// person here too.
TEST(GraphNames, EveryPathTakesANameByOneRule) {
    for (const auto& [graph, person] : {std::pair{"User.db", "ana"}, {"bob2.db", "bob"}}) {
        graph_store::upsert_node(kit::seeded_graph(graph), "Person", "person_individual",
                                 {{"name", person}});
    }
    kit::seeded_graph_file("ann2.db");
    for (const auto* marker : {"User_onboarded", "bob2_onboarded", "ann2_onboarded"}) {
        kit::write_file(data(marker), "");
    }
    kit::Service service;
    service
        .post("/org/group/create",
              {{"group_name", "Crew"}, {"creator_tag", "cy"}, {"invite_code", "c"}})
        .ok();
    service.post("/project/create", {{"name", "Trip"}, {"participants", Json::array()}}).ok();
    const std::vector<NameCase> refused{
        // A project's participants leave the empty names out.
        {"", 400, {"participant"}},
        {" \t ", 400, {"participant"}},
        {".", 400},
        {"..", 400},
        {"a/b", 400},
        {"a\\b", 400},
        {"Bell\u0007", 400},
        {std::string("nu\0l", 4), 400},
        {"ann\u200b", 400},
        {"ann\u200e", 400},
        {"ann\u200f", 400},
        {"\u202eesuoH", 400},
        {"ann\u2066", 400},
        {"\u2800", 400},
        {"\u0301", 400},
        {std::string(201, 'a'), 400},
        {"User_chat", 400, {"project", "join tag"}},
        {"test", 400, {"project", "join tag"}},
        {"b\u043eb2", 409, {"project", "participant", "join tag"}},
        {"b\u043eb", 409, {"project", "participant", "join tag"}},
    };
    const auto before = data_entries();
    for (const auto& makers : {MAKERS, OTHER_NAMERS}) {
        for (const auto& [what, send] : makers) {
            for (const auto& [name, status, others] : refused) {
                const auto answer = send(service, name);
                if (others.contains(what)) {
                    EXPECT_TRUE(answers_200(answer)) << what << " '" << name << "': " << answer;
                } else {
                    EXPECT_EQ(answer.status, status) << what << " '" << name << "': " << answer;
                }
            }
        }
    }
    EXPECT_EQ(data_entries(), before);
    const auto alike =
        service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", "b\u043eb"}});
    EXPECT_EQ(alike.detail(), "'b\u043eb' is drawn like 'bob', the name that the person of the "
                              "graph bob2 gave: choose a name that can be told apart from it.");

    // Ordinary names pass on every path; a path may still find the name taken by another's.
    for (const auto* name : {"Ann Lee", "Jos\u00e9", "Zo\u00eb", "Caf\u00e9 1", "Ann2",
                             "\u5c71\u7530", "Cafe\u0301"}) {
        for (const auto& makers : {OTHER_NAMERS, MAKERS}) {
            for (const auto& [what, send] : makers) {
                const auto answer = send(service, name);
                const auto detail = json::field(answer.json(), "detail").text_or("");
                EXPECT_TRUE(answers_200(answer) ||
                            (answer.status == 409 && !text::contains(detail, "drawn like")))
                    << what << " '" << name << "': " << answer;
            }
        }
    }
    EXPECT_EQ(
        service
            .post("/org/group/create",
                  {{"group_name", "Caf\u00e9 2"}, {"creator_tag", "cy"}, {"invite_code", "c"}})
            .ok()
            .at("group_name"),
        "Caf__2");
}

/// What one path makes under a name, every other path opens under it, party graphs included; and
/// the first page's person takes no name of another graph.
TEST(GraphNames, ANameThatOnePathMakesIsOneThatEveryPathOpens) {
    graph_store::upsert_node(kit::seeded_graph("bob2.db"), "Person", "person_individual",
                             {{"name", "bob"}});
    kit::seeded_graph_file("User.db");
    for (const auto* marker : {"User_onboarded", "bob2_onboarded"}) {
        kit::write_file(data(marker), "");
    }
    kit::Service service;
    const std::string longest(200, 'a');
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", longest}}).ok();
    EXPECT_EQ(service.post("/session/create", {{"active_db", "~/.zeq-kg/" + longest + ".db"}})
                  .ok()
                  .at("active_db"),
              "~/.zeq-kg/" + longest + ".db");

    service
        .post("/mediate/async/session/create", {{"stakeholder_a", " Dee Lee "},
                                                {"stakeholder_b", "bob"},
                                                {"contributor_tag", " Dee Lee "}})
        .ok();
    EXPECT_TRUE(fs::exists(data("Dee_Lee.db")));
    EXPECT_FALSE(fs::exists(data("Dee Lee.db")));

    for (const auto* name : {"bob2", "bob"}) {
        EXPECT_EQ(service.post("/user/setup", {{"name", name}}).status, 409) << name;
    }
    EXPECT_EQ(service.post("/user/name", {{"name", ""}}).detail(), "Name cannot be empty.");
    EXPECT_EQ(service.post("/user/setup", {{"name", " Ann Lee "}}).ok().at("name"), "Ann Lee");
}

/// Two projects that every list draws alike would be taken for one, and a project's file key is
/// what the rule of every name makes of it.
TEST(GraphNames, AProjectIsNotDrawnLikeAnother) {
    kit::Service service;
    const auto create = [&](std::string_view name) {
        return service.post("/project/create", {{"name", name}, {"participants", Json::array()}});
    };
    EXPECT_EQ(create("Caf\u00e9").ok().at("file_key"), "Caf\u00e9");
    EXPECT_EQ(create("Cafe\u0301").detail(),
              "'Cafe\u0301' is drawn like 'Caf\u00e9', the name of a project here: choose a name "
              "that can be told apart from it.");
    EXPECT_EQ(create("Spring Retreat").ok().at("file_key"), "Spring_Retreat");
    EXPECT_EQ(create("test").ok().at("file_key"), "test");
    EXPECT_EQ(create("ann\u200b").status, 400);
    EXPECT_EQ(service.get("/project/groups").ok().at("projects").size(), 3);
}

/// A mark that combines with the letter before it is drawn, so a key without it would be the key of
/// another name, which could then never be made.
TEST(GraphNames, AProjectsFileKeyKeepsTheMarksThatItsNameDraws) {
    kit::Service service;
    const auto create = [&](std::string_view name) {
        return service.post("/project/create", {{"name", name}, {"participants", Json::array()}});
    };
    EXPECT_EQ(create("Cafe\u0301").ok().at("file_key"), "Cafe\u0301");
    EXPECT_EQ(create("Cafe").ok().at("file_key"), "Cafe");
}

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
