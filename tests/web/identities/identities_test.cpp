/*
 * Drives the web service against graphs and side files laid out in the data directory, and checks
 * which files belong to one identity when it is listed, deleted or copied. Tests put the files in
 * place, start a kit::Service on them, send requests, and then judge by the replies and by what is
 * left on disk. Much of the data is made of names that share a beginning or look alike, since a
 * match on a mere prefix would take a neighbour's files. Where count_of opens a graph by itself,
 * the service has been stopped before.
 */
#include <vector>

#include <gmock/gmock.h>

#include "graph_store/group_admin.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

using testing::ElementsAre;

// The name is joined as it stands, so a relative path with folders in it, such as
// "projects/Dan.db", works as well as a plain file name.
fs::path data(std::string_view name) {
    return settings::data_directory() / name;
}

// The content is one letter and no valid JSON even for a .json name, so what is tested with these
// files rests on their names and on their being there.
void touch(std::string_view name) {
    kit::write_file(data(name), "x");
}

// The table goes into the query text unescaped, so it must be a plain node label. A label that the
// graph has with no nodes under it gives 0.
std::int64_t count_of(std::string_view file, std::string_view table) {
    return graph_store::get_driver(data(file))
        .count(fmt::format("MATCH (n:{}) RETURN count(*)", table));
}

// A graph is listed when its onboarding marker stands beside it, and a deletion goes by the files
// of exactly that name. The names are picked to overlap: Ann, Ann_copy, Ann_B and Ann-B begin
// alike, and a_b begins as the marker of a does.
TEST(Identities, AreListedByMarkerAndEachDeletionTakesOnlyItsOwn) {
    for (const auto* graph : {"Ann.db", "Ann_copy.db", "a_b.db", "Ann_B.db", "Ann-B.db"}) {
        kit::seeded_graph_file(graph);
    }
    // a_onboarded has no graph beside it, so "a" must not be listed. Ann_Smith_apikey.json and
    // Ann_team_admin.json begin with "Ann_" but are not among the side files of Ann, so they must
    // outlive her.
    for (const auto* file :
         {"Ann_onboarded", "Ann_reflect.json", "Ann_ledger.md", "Ann_apikey.json",
          "Ann_Smith_apikey.json", "Ann_copy_onboarded", "Ann_copy_context.md",
          "Ann_team_admin.json", "a_b_onboarded", "a_onboarded", "Ann_B_onboarded",
          "Ann-B_onboarded", "_deleted_onboarded"}) {
        touch(file);
    }
    // An archive is a folder, and the deletion below counts it as one file however much it holds.
    kit::write_file(data("Ann_reflect_archive") / "old.json", "[]");
    // This folder begins with the name of the identity "_deleted" made on the next line, and must
    // still be there once that identity is deleted.
    fs::create_directories(data("_deleted_groups"));
    kit::seeded_graph_file("_deleted.db");

    kit::Service service;
    // The order is that of the marker file names, not of the bare names. "Ann_copy_onboarded"
    // sorts before "Ann_onboarded" because c comes before o, so Ann_copy stands ahead of Ann, and
    // "_" sorts after the capitals but before the small letters.
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"),
              Json({"Ann-B", "Ann_B", "Ann_copy", "Ann", "_deleted", "a_b"}));

    // "Ann-B" is an identity of its own, and its name reaches it, not Ann_B.
    EXPECT_EQ(service.remove("/identity/Ann-B").ok(),
              Json({{"deleted", "Ann-B"}, {"files_removed", 2}}));
    // A marker alone makes no identity: a_onboarded is there, but a.db is not.
    EXPECT_EQ(service.remove("/identity/a").status, 404);
    // %20 is a blank, so the name is empty once trimmed, and that is refused as a bad name and not
    // as an unknown one.
    EXPECT_EQ(service.remove("/identity/%20").detail(), "Invalid name");
    // Blanks around the name are trimmed. The six are Ann.db, the marker, Ann_reflect.json,
    // Ann_ledger.md, Ann_apikey.json and the folder Ann_reflect_archive.
    EXPECT_EQ(service.remove("/identity/%20Ann%20").ok(),
              Json({{"deleted", "Ann"}, {"files_removed", 6}}));
    // The graph and its marker make two; _deleted_groups is not counted.
    EXPECT_EQ(service.remove("/identity/_deleted").ok().at("files_removed"), 2);

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(settings::data_directory())) {
        left.push_back(entry.path().filename().string());
    }
    std::ranges::sort(left);
    // Compared as a superset, so that other files in the data directory do not fail the test. What
    // must be gone is checked by name below.
    EXPECT_THAT(left,
                testing::IsSupersetOf({"Ann_B.db", "Ann_B_onboarded", "Ann_Smith_apikey.json",
                                       "Ann_copy.db", "Ann_copy_context.md", "Ann_copy_onboarded",
                                       "Ann_team_admin.json", "_deleted_groups"}));
    for (const auto* gone :
         {"Ann.db", "Ann_onboarded", "Ann_reflect.json", "Ann_ledger.md", "Ann_apikey.json",
          "Ann_reflect_archive", "_deleted.db", "Ann-B.db", "Ann-B_onboarded"}) {
        EXPECT_FALSE(fs::exists(data(gone))) << gone;
    }
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"),
              Json({"Ann_B", "Ann_copy", "a_b"}));
}

// Graphs called shared and sandbox are not personal even with a marker beside them, so they are
// neither listed nor deleted. A copy may not take such a name, nor one that would coincide with a
// side file's, as User_chat would with the chat files of User.
TEST(Identities, TheSystemsGraphsAreNobodysAndNoNewNameTakesAnothersFiles) {
    for (const auto* graph : {"User", "shared", "sandbox", "Y_chat"}) {
        kit::seeded_graph_file(fmt::format("{}.db", graph));
        touch(fmt::format("{}_onboarded", graph));
    }
    kit::write_file(data("User_chat_archive") / "old.json", "[]");

    kit::Service service;
    // A graph that has a now-kept name already is still its owner's.
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"), Json({"User", "Y_chat"}));
    // The graph and its marker are both there, yet the reply is the one for an identity that does
    // not exist.
    EXPECT_EQ(service.remove("/identity/shared").detail(),
              "No such personal identity on this device");
    EXPECT_EQ(service.remove("/identity/sandbox").status, 404);
    // The source is a good one in each request, so the 400 can come from the new name alone.
    for (const auto* copy : {"shared", "sandbox", "individual", "projects", "User_chat",
                             "User_reflect", "User_think", "User_decide"}) {
        const auto reply =
            service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", copy}});
        EXPECT_EQ(reply.status, 400) << copy;
    }
    // Y_chat ends like a side file, but its graph is there already, so it still serves as the
    // source of a copy.
    service.post("/graph/duplicate", {{"source_name", "Y_chat"}, {"new_name", "Y_copy"}}).ok();
    service.stop();
    // The 16 BasalEnd nodes show that shared.db came through the refused deletion and the refused
    // copy with its content, not merely as a file.
    EXPECT_EQ(count_of("shared.db", "BasalEnd"), 16);
    EXPECT_TRUE(fs::exists(data("User_chat_archive") / "old.json"));
    EXPECT_FALSE(fs::exists(data("User_chat.db")));
}

/// A session that names a new graph makes it, and so is held to the same names as a copy; a graph
/// that has such a name already is still opened.
TEST(Identities, NoSessionMakesAGraphUnderANameThatTheSystemKeeps) {
    kit::seeded_graph_file("Y_chat.db");
    kit::Service service;
    // Hands over the full path of the graph, as the session takes a file and not a name. The mode
    // is individual unless the caller gives another.
    const auto opening = [&](const char* file, std::string_view mode = "individual") {
        return service.post("/session/create",
                            {{"velmora_mode", mode}, {"active_db", data(file).string()}});
    };
    for (const auto* kept : {"User_chat.db", "User_reflect_archive.db", "User_think.db"}) {
        // Two checks, since a refusal that came after the graph had been made would still leave
        // the file behind.
        EXPECT_EQ(opening(kept).status, 400) << kept;
        EXPECT_FALSE(fs::exists(data(kept))) << kept;
    }
    // Y_chat.db exists, so it is opened; Ann.db does not, and is made under a free name; shared.db
    // is accepted in the organization mode.
    opening("Y_chat.db").ok();
    opening("Ann.db").ok();
    opening("shared.db", "organization").ok();
}

/// A name that ends as a side file's does is a graph of its own, and takes nothing of the graph
/// whose side file it looks like, nor does the graph's deletion take its files.
TEST(Identities, AreDeletedByTheExactNamesOfTheirFiles) {
    for (const auto* graph : {"Y.db", "Y_chat.db", "Y_reflect.db"}) kit::seeded_graph_file(graph);
    // Y_chat.json and the folder Y_chat_archive are side files of Y, while Y_chat_onboarded and
    // Y_chat_ledger.md are side files of the graph Y_chat. The same holds for Y_reflect.
    for (const auto* file : {"Y_onboarded", "Y_chat.json", "Y_chat_onboarded", "Y_chat_ledger.md",
                             "Y_reflect_onboarded", "Y_reflect.json"}) {
        touch(file);
    }
    kit::write_file(data("Y_chat_archive") / "old.json", "{}");
    kit::write_file(data("Y_reflect_archive") / "old.json", "{}");

    kit::Service service;
    // The three are Y_chat.db, its marker and its ledger. Y_reflect below has just its graph and
    // its marker, so two.
    EXPECT_EQ(service.remove("/identity/Y_chat").ok().at("files_removed"), 3);
    EXPECT_EQ(service.remove("/identity/Y_reflect").ok().at("files_removed"), 2);
    for (const auto* kept : {"Y.db", "Y_onboarded", "Y_chat.json", "Y_chat_archive/old.json",
                             "Y_reflect.json", "Y_reflect_archive/old.json"}) {
        EXPECT_TRUE(fs::exists(data(kept))) << kept;
    }
    // Deleted last, so that the files of Y have first outlived both neighbours. The six are Y.db,
    // Y_onboarded, Y_chat.json, Y_reflect.json and the two archive folders.
    EXPECT_EQ(service.remove("/identity/Y").ok().at("files_removed"), 6);
    EXPECT_THAT(lists::map(fs::directory_iterator(settings::data_directory()),
                           [](const auto& entry) { return entry.path().filename().string(); }),
                testing::Not(testing::Contains(testing::StartsWith("Y"))));
}

// The copy is asked for while the service is running and has just written to the source, so it
// must hold that write too. Context and usage go along, while the ledger and the API key stay with
// the source.
TEST(Identities, ACopyHoldsTheLatestWriteAndItsPortableSideFiles) {
    kit::seeded_graph_file();
    for (const auto* file : {"User_context.md", "User_ledger.md", "User_apikey.json"}) touch(file);
    // A deleted group still holds its name. There is no Gone.db, so the refusal of that name
    // further down rests on this record alone.
    graph_store::save_group_admin("Gone", graph_store::DeletedGroup{.group_name = "Gone"})
        .or_throw();

    kit::Service service;
    const auto session = service.open_session();
    service
        .post("/nodes/create", {{"session_id", session},
                                {"name", "Night rota"},
                                {"description", "Covering the night shift at the shelter weekly"}})
        .ok();
    // Both names are trimmed and the inner blank becomes an underscore, so " Ada Lee " gives
    // Ada_Lee. The list of what was copied names neither a ledger nor an API key.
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
    // Bad names give 400, among them the source's own, an unknown source gives 404, and a name in
    // use gives 409. "Ada Lee" is in use because the copy above made Ada_Lee.db, so these requests
    // must come after it.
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
    // One Project node: the one created through the session just before the copy.
    EXPECT_EQ(count_of("Ada_Lee.db", "Project"), 1);
    EXPECT_FALSE(fs::exists(data("Ada_Lee_ledger.md")));
    EXPECT_FALSE(fs::exists(data("Gone.db")));
}

/// A copy that fails takes back what it wrote at once, so that no mark of it is left for the next
/// start to take a later graph of the name for the copy's.
TEST(Identities, ACopyThatFailsLeavesNothingOfItselfForTheNextStartToUndo) {
    kit::seeded_graph_file();
    for (const auto* file : {"User_onboarded", "User_usage.json"}) touch(file);
    // A folder stands where the copy has to write the usage file, so the copy fails at that file.
    for (const auto* folder : {"Bob_usage.json", "Crew_usage.json"})
        fs::create_directories(data(folder));

    const auto folder = settings::data_directory();
    {
        kit::Service service;
        for (const std::string name : {"Bob", "Crew"}) {
            const auto failed =
                service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}});
            // The reply names the file that could not be written, which shows that the copy failed
            // there and not earlier for some other reason.
            EXPECT_EQ(failed.status, 500) << name;
            EXPECT_THAT(json::plain(failed.detail()), testing::HasSubstr("_usage.json")) << name;
            for (const auto* suffix : {".db", "_onboarded"}) {
                EXPECT_FALSE(fs::exists(folder / (name + suffix))) << name << suffix;
            }
            EXPECT_FALSE(fs::exists(folder / "_unfinished/identity-copy" / (name + ".mark")));
            // Clears the obstacle, so that the name is free for the graph made under it below.
            fs::remove(folder / (name + "_usage.json"));
        }
        // Bob is made anew by a session and Crew by a group, so two ways of taking the name after
        // a failed copy are covered.
        const auto bob = service.open_session({{"active_db", "~/.zeq-kg/Bob.db"}});
        service
            .post("/nodes/create",
                  {{"session_id", bob},
                   {"name", "Night rota"},
                   {"description", "Covering the night shift at the shelter weekly"}})
            .ok();
        service
            .post("/org/group/create",
                  {{"group_name", "Crew"}, {"creator_tag", "ann"}, {"invite_code", "open"}})
            .ok();
        service.stop();
    }
    // The second start is the one that would undo an unfinished copy. Had a mark been left, it
    // could take Bob.db or Crew.db for the failed copy's and remove it.
    kit::Service again;
    again.stop();
    EXPECT_EQ(count_of("Bob.db", "Project"), 1);
    EXPECT_EQ(count_of("Crew.db", "BasalEnd"), 16);
}

/// An earlier version's mark lists nothing: the side files that its copy wrote go while no graph
/// has the name, and a graph made under the name since keeps everything.
TEST(Identities, AnEarlierVersionsCutShortCopyIsTakenBackOnlyWhereNoGraphHasItsName) {
    kit::seeded_graph_file();
    for (const auto* file :
         {"User_onboarded", "User_context.md", "Old_onboarded", "Old_context.md"}) {
        touch(file);
    }
    for (const auto* name : {"User", "Old"}) {
        // Nothing here clears the marks, so they stand for two copies that were cut short before
        // the service started.
        files::Mark(data("_unfinished/identity-copy") / fmt::format("{}.mark", name));
    }
    // A start and a stop without any request are enough, so the taking back belongs to the start.
    kit::Service().stop();
    for (const auto* kept : {"User.db", "User_onboarded", "User_context.md"}) {
        EXPECT_TRUE(fs::exists(data(kept))) << kept;
    }
    // The mark of User goes as well, although its files stay. If it stayed, a later start would
    // have to judge the same name again.
    for (const auto* gone :
         {"Old_onboarded", "Old_context.md", "_unfinished/identity-copy/User.mark",
          "_unfinished/identity-copy/Old.mark"}) {
        EXPECT_FALSE(fs::exists(data(gone))) << gone;
    }
}

/// Whatever kind of write has a name, no other makes a graph of it meanwhile.
TEST(Identities, NoGraphIsMadeUnderANameThatAnotherWriteHas) {
    kit::seeded_graph_file();
    touch("User_onboarded");
    kit::Service service;
    // One way of making a graph called Dan, with the label that a failed check prints.
    struct Maker {
        const char* what;
        std::function<kit::HttpReply()> make;
    };
    const std::vector<Maker> makers{
        {"copy",
         [&] {
             return service.post("/graph/duplicate",
                                 {{"source_name", "User"}, {"new_name", "Dan"}});
         }},
        {"group",
         [&] {
             return service.post(
                 "/org/group/create",
                 {{"group_name", "Dan"}, {"creator_tag", "ann"}, {"invite_code", "c"}});
         }},
        {"session",
         [&] {
             return service.post("/session/create", {{"active_db", "~/.zeq-kg/Dan.db"}});
         }},
        {"party",
         [&] {
             // The creator of an asynchronous session needs a graph of their own, so this request
             // would make one for Dan.
             return service.post(
                 "/mediate/async/session/create",
                 {{"stakeholder_a", "Dan"}, {"stakeholder_b", "Eve"}, {"contributor_tag", "Dan"}});
         }},
        {"project",
         [&] {
             return service.post("/project/create",
                                 {{"name", "Dan"}, {"participants", Json::array()}});
         }},
    };
    for (const auto* kind : {"identity-copy", "identity-deletion", "group-creation", "party-graph",
                             "project-creation", "graph-creation"}) {
        // Takes the name as an unfinished write of that kind would. All five makers are then tried
        // against it, the one of the same kind included.
        files::Mark held(data("_unfinished") / kind / "Dan.mark");
        for (const auto& [what, make] : makers)
            EXPECT_EQ(make().status, 409) << kind << " " << what;
        EXPECT_FALSE(fs::exists(data("Dan.db"))) << kind;
        // A project's graph lies in a folder of its own, so it needs a check besides the one for
        // Dan.db.
        EXPECT_FALSE(fs::exists(data("projects/Dan.db"))) << kind;
        held.clear();
    }
    // With the marks cleared the same request goes through, so the refusals came from the marks
    // and not from the name or the source.
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", "Dan"}}).ok();
}

/// An organisation's session leaves a marker on a group's graph as on any other.
TEST(Identities, AGroupsGraphIsNeverAPersonalOne) {
    kit::seeded_graph_file();
    touch("User_onboarded");
    kit::Service service;
    // The blank in the group's name becomes an underscore in its file, hence Elm_House.db below.
    service
        .post("/org/group/create",
              {{"group_name", "Elm House"}, {"creator_tag", "ann"}, {"invite_code", "open"}})
        .ok();
    service.open_session({{"velmora_mode", "organization"},
                          {"contributor_tag", "ann"},
                          {"active_db", "~/.zeq-kg/Elm_House.db"}});
    // Needed for the last check to mean anything: the group has both a graph and a marker, which
    // for another name would be enough to be listed.
    EXPECT_TRUE(fs::exists(data("Elm_House_onboarded")));
    // A look-alike of the organisation's name, in Cyrillic, is a person's like any other.
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", "\u0455hared"}}).ok();
    EXPECT_EQ(service.get("/personal-graphs").ok().at("graphs"), Json({"User", "\u0455hared"}));
}

}  // namespace
}  // namespace velmora::web
