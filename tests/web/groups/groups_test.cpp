/*
 * Drives the group routes of a running service over HTTP and checks both the replies and the files
 * left in the data directory. Some tests put graphs and group records on disk before a service
 * starts; others create groups through the routes. The reply to a creation carries the admin key,
 * which a test must hold on to, because the administrator's calls send it and it is not to be
 * found on disk afterwards. Several tests stop the service and start another on the same
 * directory, so what they read next must have been stored. A graph handle opened by a test has to
 * be released before the service needs that database.
 */
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "graph_store/group_admin.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "support/lists.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::MatchesRegex;
using testing::Not;
using testing::StartsWith;

// Description given to the Leaves that these tests create. The assertions look for the Leaves'
// names, so its wording is free.
constexpr auto DOING = "Covering the night shift at the shelter every other week";

// Works on one group throughout: stored as Night_Shift, addressed as Night-Shift. GoogleTest
// builds a new fixture for each test, so a service and the state in its memory are not shared
// between tests.
struct GroupsOverHttp : testing::Test {
    // Spells the name with a hyphen on purpose, so calls through it also check that the path is
    // brought to the stored form. "join" gives /org/group/Night-Shift/join, and an empty action
    // gives the bare route that deletes the group.
    std::string group(std::string_view action = "") const {
        return fmt::format("/org/group/Night-Shift{}{}", action.empty() ? "" : "/", action);
    }
    // Opening a session does not need a join first: cy gets one here without having sent the
    // invite code.
    std::string member_session(std::string_view tag) const {
        return service->open_session({{"velmora_mode", "organization"},
                                      {"contributor_tag", tag},
                                      {"active_db", "~/.zeq-kg/Night_Shift.db"}});
    }
    // Returns the raw reply, so a test can check a refusal's status; where the join has to
    // succeed, the caller adds ok().
    kit::HttpReply join(std::string_view tag, std::string_view code) const {
        return service->post(group("join"), {{"contributor_tag", tag}, {"invite_code", code}});
    }
    // The request names no contributor. The Leaf is credited to the tag that the session was
    // opened with, which is how bo and cy come to be listed in the roster.
    void write_leaf(const std::string& session, std::string_view name) const {
        service
            ->post("/nodes/create",
                   {{"session_id", session}, {"name", name}, {"description", DOING}})
            .ok();
    }
    // Asks the service again at each call, so two calls around a change show the state before and
    // after it. It needs neither a session nor the admin key.
    Json roster() const { return service->get(group("roster")).ok(); }
    // Drops what the old service held in memory. The stop comes first, so that two services do not
    // work on the same data directory.
    void restart() {
        service->stop();
        service.emplace();
    }

    // Built in place before the test body runs, so a test can send requests at once. It is
    // optional so that a test can replace the service halfway.
    std::optional<kit::Service> service{std::in_place};
};

TEST_F(GroupsOverHttp, MembersComeAndGoAndTheAdministratorKeepsTheGroup) {
    const auto created = service
                             ->post("/org/group/create", {{"group_name", " Night Shift "},
                                                          {"creator_tag", " ann "},
                                                          {"invite_code", " tide-417 "}})
                             .ok();
    // The outer spaces are trimmed and the inner one becomes an underscore: " Night Shift " is
    // stored as "Night_Shift".
    EXPECT_EQ(created.at("group_name"), "Night_Shift");
    const auto admin_key = created.at("admin_key").get<std::string>();
    // MatchesRegex has to match the whole string, so this also fixes the length at 32 digits, with
    // no capitals.
    EXPECT_THAT(admin_key, MatchesRegex("[0-9a-f]{32}"));
    const Json admin{{"admin_key", admin_key}};

    // The code is trimmed at joining as at creation.
    EXPECT_EQ(join("bo", "tide-41").status, 403);
    // bo joins twice, the second time as " bo ". The repeat is accepted like the first.
    EXPECT_EQ(join("bo", " tide-417 ").ok().at("group_name"), "Night_Shift");
    EXPECT_EQ(join(" bo ", "tide-417").ok().at("group_name"), "Night_Shift");
    const auto bo = member_session("bo");
    const auto cy = member_session("cy");
    // A session speaks for its own tag: bo's session cannot take cy out of the group.
    EXPECT_EQ(service->post(group("leave"), {{"contributor_tag", "cy"}, {"session_id", bo}}).status,
              403);
    service->post(group("leave"), {{"contributor_tag", " bo "}, {"session_id", bo}}).ok();
    EXPECT_EQ(roster().at("removed_members").at("bo").at("self_removed"), true);
    // Joining again clears the entry that leaving made, so the map must be empty and not merely
    // marked.
    join("bo", "tide-417").ok();
    EXPECT_EQ(roster().at("removed_members"), Json::object());

    write_leaf(bo, "Night rota");
    write_leaf(cy, "Kitchen rota");
    // Contributors are taken from what was written in the graph: cy is listed without having
    // joined, while ann, who wrote nothing, shows up as administrator alone.
    EXPECT_EQ(roster().at("contributors"), Json({"bo", "cy"}));
    EXPECT_EQ(roster().at("admin_tag"), "ann");

    // Unlike tags and invite codes, the admin key is not trimmed, so one trailing space makes it a
    // wrong key.
    EXPECT_EQ(service->post(group("verify-admin"), {{"admin_key", admin_key + " "}}).status, 403);
    service->post(group("verify-admin"), admin).ok();
    // The path decodes to " ann ", which is trimmed to the administrator's tag. Even with the
    // right key the administrator cannot be removed, and the answer is 400 rather than 403.
    EXPECT_EQ(service->post(group("members/%20ann%20/remove"), admin).status, 400);
    EXPECT_EQ(service
                  ->post(group("members/cy/remove"),
                         {{"admin_key", admin_key}, {"reason", " Moved away "}})
                  .ok(),
              Json({{"ok", true}, {"removed", "cy"}}));
    const auto cy_entry = roster().at("removed_members").at("cy");
    EXPECT_EQ(cy_entry.at("removed_by"), "ann");
    EXPECT_EQ(cy_entry.at("reason"), "Moved away");
    // A removed person can still open a session; the brief is where they learn who removed them
    // and why.
    EXPECT_THAT(service
                    ->post("/session/create", {{"velmora_mode", "organization"},
                                               {"contributor_tag", "cy"},
                                               {"active_db", "~/.zeq-kg/Night_Shift.db"}})
                    .ok()
                    .at("brief")
                    .get<std::string>(),
                HasSubstr("You were removed from this group by ann. Reason given: Moved away"));

    const auto rotated = service->post(group("rotate-invite"), admin).ok();
    const auto invite_code = rotated.at("invite_code").get<std::string>();
    EXPECT_THAT(invite_code, MatchesRegex("[0-9a-f]{8}"));
    // Rotation ends the old code at once, so from here on a join needs the code from the
    // rotation's reply.
    EXPECT_EQ(join("dee", "tide-417").status, 403);
    join("dee", invite_code).ok();

    // The old tag is trimmed and the new one differs from it by case alone, so tags must be
    // compared with case.
    EXPECT_EQ(service
                  ->post(group("reassign-tag"),
                         {{"admin_key", admin_key}, {"old_tag", " bo "}, {"new_tag", "Bo"}})
                  .ok(),
              Json({{"ok", true}, {"old_tag", "bo"}, {"new_tag", "Bo"}}));
    const auto renamed = member_session("Bo");
    // The Leaf was written as bo, and a session opened as Bo after the change still finds it.
    EXPECT_THAT(service->get("/nodes/list?session_id=" + renamed).ok().dump(),
                HasSubstr("Night rota"));
    // cy was removed but stays a contributor, since the removal left her Leaf in the graph.
    EXPECT_EQ(roster().at("contributors"), Json({"Bo", "cy"}));

    restart();
    // The new service can know the removal and the rotated code only from disk.
    EXPECT_EQ(roster().at("removed_members").at("cy").at("reason"), "Moved away");
    EXPECT_EQ(join("eve", "tide-417").status, 403);
    join("eve", invite_code).ok();

    // Nothing that is kept or printed holds a secret.
    service->stop();
    // The first code is in the list although it was replaced, so an old secret must not linger
    // either.
    const std::vector<std::string> secrets{admin_key, invite_code, "tide-417"};
    for (const auto& entry : fs::recursive_directory_iterator(settings::data_directory())) {
        if (!entry.is_regular_file()) continue;
        // Databases and logs are searched as raw bytes along with the text files, so a secret
        // inside a binary file would be found too.
        const auto content = kit::read_file(entry.path());
        for (const auto& secret : secrets) EXPECT_THAT(content, Not(HasSubstr(secret))) << entry;
    }
    for (const auto& secret : secrets) {
        EXPECT_THAT(service->process.output(), Not(HasSubstr(secret)));
    }
}

TEST_F(GroupsOverHttp, ADeletedGroupIsArchivedAndStaysDeleted) {
    {
        // The fixture has already started a service, so it is stopped while the files are laid out
        // and a new one then finds them in place.
        service->stop();
        // The returned handle is dropped at once, which frees the database for the service.
        // Night_Shift_b begins with the group's name but is another graph, so its files must
        // outlast the deletion.
        kit::seeded_graph("Night_Shift_b.db");
        kit::write_file(settings::data_directory() / "Night_Shift_b_context.md", "Theirs");
        kit::write_file(settings::data_directory() / "Night_Shift_precedents.md", "Ours");
        fs::create_directories(settings::data_directory() / "Night_Shift_chat_archive");
        service.emplace();
    }
    const auto admin_key =
        service
            ->post("/org/group/create",
                   {{"group_name", "Night_Shift"}, {"creator_tag", "ann"}, {"invite_code", "open"}})
            .ok()
            .at("admin_key")
            .get<std::string>();
    const auto bo = member_session("bo");
    write_leaf(bo, "Night rota");

    // A request without the key is malformed (422), while an empty key counts as a wrong one
    // (403). The identity route refuses as well, so it offers no way round the key.
    EXPECT_EQ(service->remove(group()).status, 422);
    EXPECT_EQ(service->remove(group(), {{"admin_key", ""}}).status, 403);
    EXPECT_EQ(service->remove("/identity/Night_Shift").status, 403);
    // Noted before the deletion, because afterwards the log is gone from this place either way.
    const bool logged = fs::exists(settings::data_directory() / "Night_Shift.db.wal");
    const auto deleted = service->remove(group(), {{"admin_key", admin_key}}).ok();
    EXPECT_EQ(deleted.at("group_name"), "Night_Shift");

    const auto tombstone = roster();
    // The exact size shows that the roster of a deleted group no longer gives its contributors or
    // removed members.
    EXPECT_EQ(tombstone.size(), 3);
    EXPECT_EQ(tombstone.at("status"), "deleted");
    // The time of deletion is put before the archived names: a deleted_at of 5 would give
    // 5_Night_Shift.db.
    const auto at = std::to_string(tombstone.at("deleted_at").get<std::int64_t>());
    std::vector<std::string> archived;
    for (const auto& entry :
         fs::directory_iterator(settings::data_directory() / "_deleted_groups")) {
        archived.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(archived,
                IsSupersetOf({at + "_Night_Shift.db", at + "_Night_Shift_chat_archive",
                              at + "_Night_Shift_onboarded", at + "_Night_Shift_precedents.md"}));
    // A file of Night_Shift_b would pass this prefix as well; the loop over kept files at the end
    // of the test is what rules that out.
    EXPECT_THAT(archived, Each(StartsWith(at + "_Night_Shift")));
    // The log is counted once, whether it went along as a file or folded into the database.
    const auto archived_logs = std::ranges::count_if(
        archived, [](const std::string& name) { return name.ends_with(".wal"); });
    // With four files and an archived log the sum is 5 - 1 + 1 = 5. If the log was folded into the
    // database it is 4 - 0 + 1 = 5, so the count does not depend on how the database was closed.
    EXPECT_EQ(deleted.at("files_archived"), archived.size() - archived_logs + (logged ? 1 : 0))
        << testing::PrintToString(archived);

    // Run before and after the restart, so the refusals must follow from the stored record.
    // Comparing the whole tombstone also shows that the refused calls did not change the time of
    // deletion.
    const auto refusals = [&] {
        EXPECT_EQ(join("bo", "open").status, 410);
        EXPECT_EQ(service->post(group("verify-admin"), {{"admin_key", admin_key}}).status, 404);
        EXPECT_EQ(service
                      ->post("/org/group/create", {{"group_name", "Night_Shift"},
                                                   {"creator_tag", "ann"},
                                                   {"invite_code", "open"}})
                      .status,
                  409);
        EXPECT_EQ(roster(), tombstone);
        EXPECT_FALSE(fs::exists(settings::data_directory() / "Night_Shift.db"));
    };
    refusals();
    // bo's session was opened before the deletion and still points to the old database. Reading
    // through it must not bring an empty one into being.
    EXPECT_THAT(service->get("/nodes/list?session_id=" + bo).detail().get<std::string>(),
                HasSubstr("was deleted — refusing to silently recreate its database."));
    // Duplicating another graph under the deleted name is a second way to take that name, and it
    // is refused like a creation.
    EXPECT_EQ(service
                  ->post("/graph/duplicate",
                         {{"source_name", "Night_Shift_b"}, {"new_name", "Night_Shift"}})
                  .status,
              409);
    restart();
    refusals();
    // The admin record stays in the data directory while the group's other files move to the
    // archive.
    for (const auto* kept :
         {"Night_Shift_b.db", "Night_Shift_b_context.md", "Night_Shift_admin.json"}) {
        EXPECT_TRUE(fs::exists(settings::data_directory() / kept)) << kept;
    }
}

/// A group's files are its own by their exact names: a group named as if it were a side file of
/// another graph takes nothing of that graph when it goes.
TEST(Groups, ADeletedGroupTakesNoFileOfAGraphThatItsNameBeginsLike) {
    kit::seeded_graph_file("User_chat.db");
    // The create route refuses the name User_chat, so the group is founded directly. Only the
    // record is saved; the key exists just in this variable and is needed for the deletion.
    auto founded = graph_store::found_group("User_chat", "ann", "open");
    graph_store::save_group_admin("User_chat", founded.record).or_throw();
    const auto data = settings::data_directory();
    // By its name this folder is the chat archive of a graph called User, as
    // Night_Shift_chat_archive is that of Night_Shift. The precedents file below does belong to
    // User_chat.
    kit::write_file(data / "User_chat_archive" / "old.json", "{}");
    kit::write_file(data / "User_chat_precedents.md", "Ours");

    kit::Service service;
    // The two files are the database and the precedents file.
    EXPECT_EQ(service.remove("/org/group/User_chat", {{"admin_key", founded.admin_key}})
                  .ok()
                  .at("files_archived"),
              2);
    EXPECT_TRUE(fs::exists(data / "User_chat_archive" / "old.json"));
    EXPECT_FALSE(fs::exists(data / "User_chat_precedents.md"));
}

TEST(Groups, AGraphThatAnotherProgramHoldsIsNotDeletedAndNeitherIsItsGroup) {
    auto [record, admin_key] = graph_store::found_group("team", "ann", "go");
    graph_store::save_group_admin("team", record).or_throw();
    // The handle is held by the test's own process until the test ends, so the service finds the
    // database in use when it is asked to delete it.
    const auto held = kit::seeded_graph("team.db");

    kit::Service service;
    EXPECT_THAT(
        service.remove("/org/group/team", {{"admin_key", admin_key}}).detail().get<std::string>(),
        HasSubstr("is in use by another program"));
    // The refused deletion must leave the record live and not already turned into a tombstone, or
    // the group would be gone while its graph stayed.
    EXPECT_TRUE(std::holds_alternative<graph_store::LiveGroup>(
        graph_store::load_group_admin("team").value()));
    service.post("/org/group/team/verify-admin", {{"admin_key", admin_key}}).ok();
    EXPECT_TRUE(fs::exists(settings::data_directory() / "team.db"));
    // is_empty throws for a missing path, so the archive folder must exist here and hold nothing.
    EXPECT_TRUE(fs::is_empty(settings::data_directory() / "_deleted_groups"));
}

TEST(Groups, ChangesSentAtOnceAllSurvive) {
    kit::Service service;
    const auto create = [&] {
        return service.post(
            "/org/group/create",
            {{"group_name", "crew"}, {"creator_tag", "ann"}, {"invite_code", "go"}});
    };
    // One creation runs on another thread and one on this thread, so either may win. The test asks
    // only that one gets the group and the other gets 409.
    auto first = std::async(std::launch::async, create);
    auto second = create();
    auto other = first.get();
    // After the swap, `other` holds the successful reply and `second` the refusal, whichever came
    // first.
    if (second.status == 200) std::swap(second, other);
    EXPECT_EQ(second.status, 409);
    const auto admin_key = other.ok().at("admin_key").get<std::string>();
    // The winner's key must fit the stored record; a loser that had overwritten the record would
    // make this fail.
    service.post("/org/group/crew/verify-admin", {{"admin_key", admin_key}}).ok();

    const auto removal = [&](std::string tag) {
        return service.post("/org/group/crew/members/" + tag + "/remove",
                            {{"admin_key", admin_key}});
    };
    // These four are removed beforehand so that the joins below have entries to clear. Each takes
    // a different tag, so a lost update shows up as one particular name.
    for (const auto* tag : {"r0", "r1", "r2", "r3"}) removal(tag).ok();
    const auto left = service.open_session({{"velmora_mode", "organization"},
                                            {"contributor_tag", "lea"},
                                            {"active_db", "~/.zeq-kg/crew.db"}});

    // A join that comes after the rotation is refused; every other change must stand.
    std::vector<std::future<kit::HttpReply>> joins;
    std::vector<std::future<kit::HttpReply>> changes;
    // The future is stored because one returned by std::async waits in its destructor: if it were
    // dropped, the calls would run one after another.
    const auto at_once = [](auto& into, auto call) {
        into.push_back(std::async(std::launch::async, call));
    };
    for (const auto* tag : {"r0", "r1", "r2", "r3"}) {
        // The tag is copied into the call, since the loop variable may have moved on before the
        // thread reads it. The rest is captured by reference and outlives the futures.
        at_once(joins, [&, tag] {
            return service.post("/org/group/crew/join",
                                {{"contributor_tag", tag}, {"invite_code", "go"}});
        });
    }
    for (const auto* tag : {"m0", "m1", "m2", "m3"})
        at_once(changes, [&, tag] { return removal(tag); });
    at_once(changes, [&] {
        return service.post("/org/group/crew/leave",
                            {{"contributor_tag", "lea"}, {"session_id", left}});
    });
    at_once(changes, [&] {
        return service.post("/org/group/crew/rotate-invite", {{"admin_key", admin_key}});
    });
    // Five removals are certain. Whether r0 to r3 stay removed depends on which joins came before
    // the rotation.
    std::vector<std::string> expected{"lea", "m0", "m1", "m2", "m3"};
    for (std::size_t i = 0; i < joins.size(); ++i) {
        const auto reply = joins[i].get();
        // Joins are kept in the order of their tags, so the index gives the name: if joins[2] is
        // refused, r2 was not let back in and must still be listed.
        if (reply.status == 403)
            expected.push_back(fmt::format("r{}", i));
        else
            EXPECT_EQ(reply.status, 200) << reply;
    }
    std::string invite_code;
    for (auto& change : changes) {
        const auto reply = change.get();
        EXPECT_EQ(reply.status, 200) << reply;
        // Of these replies the rotation's carries the new code; for one without the field, text_or
        // keeps the value found so far.
        invite_code = json::field(reply.json(), "invite_code").text_or(invite_code);
    }

    const auto removed = service.get("/org/group/crew/roster").ok().at("removed_members");
    std::vector<std::string> tags;
    for (const auto& [tag, entry] : removed.items()) tags.push_back(tag);
    std::ranges::sort(tags);
    std::ranges::sort(expected);
    EXPECT_EQ(tags, expected);
    // Shows that the rotated code was not overwritten by a change that finished after it.
    service.post("/org/group/crew/join", {{"contributor_tag", "zed"}, {"invite_code", invite_code}})
        .ok();
}

TEST(Groups, AreListedByTheirContributorsAndRostersReadNoMissingGraph) {
    // The graph handle ends with the lambda, so the databases are free when the service starts.
    const auto tagged = [](const fs::path& file, std::vector<std::string> tags) {
        const auto graph = kit::seeded_graph(file);
        for (std::size_t i = 0; i < tags.size(); ++i) {
            kit::add_leaf(graph, fmt::format("L{}", i), "Rota", "", {{"contributor", tags[i]}});
        }
    };
    // Listed as ["a", "b"]: the tags are sorted, the repeated one is merged and the empty one is
    // dropped.
    tagged("a.db", {"b", "a", "", "a"});
    tagged("A.db", {"x", "y"});
    // Left out of the listing because it has a single contributor. The next two have two each and
    // are left out for their names.
    tagged("solo.db", {"x"});
    tagged("individual.db", {"x", "y"});
    tagged("demo_x.db", {"x", "y"});
    kit::write_file(settings::data_directory() / "broken.db", "not a database");
    // Two records whose graphs cannot be read: ghost has no database at all, and broken has a file
    // that is not one.
    for (const auto* name : {"ghost", "broken"}) {
        graph_store::save_group_admin(name, graph_store::found_group(name, "ann", "go").record)
            .or_throw();
    }
    // A folder stands where the database's log would go, so creating the group "fails" breaks down
    // at its graph.
    fs::create_directories(settings::data_directory() / "fails.db.wal");

    kit::Service service;
    // a and A are two groups, which needs a file system that tells case apart. The unreadable
    // broken.db does not spoil the listing.
    EXPECT_EQ(service.get("/session/groups").ok(),
              Json::parse(R"({"groups": [{"group": "A", "contributors": ["x", "y"]},
                                         {"group": "a", "contributors": ["a", "b"]}]})"));
    EXPECT_EQ(service.get("/org/group/ghost/roster").ok().at("contributors"), Json::array());
    // Asking for the roster of a group without a graph must not create that graph.
    EXPECT_FALSE(fs::exists(settings::data_directory() / "ghost.db"));
    EXPECT_EQ(service.get("/org/group/nobody/roster").detail(), "No admin record for this group");
    // An unread graph is not an empty group.
    EXPECT_EQ(service.get("/org/group/broken/roster").status, 500);

    // A group whose graph could not be made leaves neither its record nor its name behind.
    const Json failing{{"group_name", "fails"}, {"creator_tag", "a"}, {"invite_code", "c"}};
    EXPECT_EQ(service.post("/org/group/create", failing).status, 500);
    EXPECT_FALSE(fs::exists(graph_store::group_admin_sidecar_path("fails")));
    EXPECT_FALSE(fs::exists(settings::data_directory() / "fails.db"));

    const auto refused = [&](Json request) {
        return service.post("/org/group/create", request).detail();
    };
    // With every field blank, the complaint about the name shows that the name is checked first.
    EXPECT_EQ(refused({{"group_name", " "}, {"creator_tag", ""}, {"invite_code", ""}}),
              "Invalid group name");
    EXPECT_EQ(refused({{"group_name", "demo_crew"}, {"creator_tag", "a"}, {"invite_code", "c"}}),
              "Invalid group name");
    EXPECT_EQ(refused({{"group_name", "crew"}, {"creator_tag", " "}, {"invite_code", "c"}}),
              "A creator tag is required");
    EXPECT_EQ(refused({{"group_name", "crew"}, {"creator_tag", "a"}, {"invite_code", " "}}),
              "An invite code is required");
    // The system's graphs and folders, and names whose files would take another graph's.
    for (const auto* kept :
         {"shared", "sandbox", "test", "projects", "_deleted_groups", "User_chat",
          "User_chat_archive", "Ann_reflect", "Ann_think", "Ann_decide_log"}) {
        EXPECT_EQ(refused({{"group_name", kept}, {"creator_tag", "a"}, {"invite_code", "c"}}),
                  fmt::format("The name '{}' is kept for the system's own graphs and files; "
                              "choose another.",
                              kept));
    }
    EXPECT_FALSE(fs::exists(settings::data_directory() / "shared.db"));
    // Either half of a group takes its name: solo has a graph but no record, ghost a record but no
    // graph.
    for (const auto* taken : {"solo", "ghost"}) {
        EXPECT_EQ(refused({{"group_name", taken}, {"creator_tag", "a"}, {"invite_code", "c"}}),
                  "A group with this name already exists");
    }
}

/// The listing answers from what it keeps of each graph's contributors, and reads again only a
/// graph whose files have changed since, whoever changed them.
TEST(Groups, AreListedWithoutOpeningGraphsThatHaveNotChanged) {
    std::optional<kit::Service> service{std::in_place};
    kit::create_groups(*service, 6);
    // Just these two get a second contributor, so the other groups must stay out of the listing.
    for (const auto* group : {"Team_1", "Team_4"}) {
        for (const auto* tag : {"ann", "bo"}) {
            const auto session =
                service->open_session({{"velmora_mode", "organization"},
                                       {"contributor_tag", tag},
                                       {"active_db", fmt::format("~/.zeq-kg/{}.db", group)}});
            service
                ->post("/nodes/create",
                       {{"session_id", session}, {"name", "Rota"}, {"description", DOING}})
                .ok();
        }
    }
    // Takes raw JSON to put between the two fixed groups, with its own trailing comma. The doubled
    // braces are how fmt writes a single one.
    const auto listed = [](std::string_view more) {
        return Json::parse(
            fmt::format(R"({{"groups": [{{"group": "Team_1", "contributors": ["ann", "bo"]}},
            {}{{"group": "Team_4", "contributors": ["ann", "bo"]}}]}})",
                        more));
    };
    EXPECT_EQ(service->get("/session/groups").ok(), listed(""));
    service->stop();
    service.emplace();
    // The first listing had to read the graphs. This one comes from a new service, so with no
    // graph open afterwards the contributors must have been kept on disk.
    EXPECT_EQ(service->get("/session/groups").ok(), listed(""));
    EXPECT_THAT(kit::open_graphs(service->process), testing::IsEmpty());

    // Another program gives a group its second member.
    service->stop();
    const auto changed = settings::data_directory() / "Team_2.db";
    {
        // The scope releases the database before the next service starts.
        const auto graph = graph_store::get_existing_driver(changed).value();
        kit::add_leaf(graph, "L1", "Rota", "", {{"contributor", "cy"}});
        kit::add_leaf(graph, "L2", "Rota", "", {{"contributor", "dee"}});
    }
    service.emplace();
    EXPECT_EQ(service->get("/session/groups").ok(),
              listed(R"({"group": "Team_2", "contributors": ["cy", "dee"]}, )"));
    // One open graph shows that the change was noticed and that the unchanged groups were still
    // answered from what was kept.
    EXPECT_THAT(kit::open_graphs(service->process), ElementsAre(changed));
}

}  // namespace
}  // namespace velmora::web
