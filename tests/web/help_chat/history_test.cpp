/*
 * Drives the chat's history routes through a test service with a scripted model and checks both
 * the JSON answers and the files left in the data directory. A turn adds a user message and the
 * scripted reply to a live thread, closing moves that thread into an archive file, and continuing
 * brings an archive back as the live thread. The thread belongs to the graph and not to the
 * session, so one session sees what another wrote or closed. Later tests cover listing and ageing,
 * file names that point elsewhere, opting out, missing sessions, and a graph deleted while a turn
 * is still running.
 */
#include <functional>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http/url.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"

namespace velmora::web {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

namespace fs = std::filesystem;

const fs::path ARCHIVE = "User_chat_archive";

struct ChatHistory : testing::Test {
    // The members are initialised before this body runs, so the session is already open when the
    // model gets its script. "Ask away." is the assistant's text that the tests expect after each
    // message of the user.
    ChatHistory() { service.model.on("", kit::PROSE).on("AVAILABLE BOUGH IDs", "Ask away."); }

    void say(const std::string& session, std::string_view input) const {
        service.post("/chat/turn", {{"session_id", session}, {"input", input}}).ok();
    }
    Json post(std::string_view path, const Json& body) const {
        return service.post(path, body).ok();
    }
    Json get(std::string_view path, const std::string& session) const {
        return service.get(fmt::format("{}?session_id={}", path, session)).ok();
    }
    /// The contents of each message of the live thread, as a session resumes it.
    std::vector<std::string> resumed(const std::string& session) const {
        return lists::map(get("/chat/resume", session).at("history"),
                          [](const Json& message) { return json::plain(message.at("content")); });
    }
    // Directory iteration has no fixed order, so the tests pick or compare a name only while a
    // single archive exists and otherwise check the count. The iterator throws when the folder is
    // missing, so an empty result also shows that the folder itself is still there.
    std::vector<fs::path> archives() const {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(settings::data_directory() / ARCHIVE)) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    // Must stay declared before the session, whose initialiser calls it.
    kit::Service service;
    std::string session = service.open_session();
};

TEST_F(ChatHistory, EverySessionOnTheGraphSharesTheThreadUntilItIsClosedOrDeleted) {
    say(session, "Hello");
    const auto other = service.open_session();
    EXPECT_THAT(resumed(other), ElementsAre("Hello", "Ask away."));

    // The second session closes a thread that the first one wrote, and the first then finds it
    // empty.
    EXPECT_EQ(post("/chat/history/close", {{"session_id", other}}), Json({{"ok", true}}));
    EXPECT_THAT(resumed(session), IsEmpty());
    ASSERT_EQ(archives().size(), 1U);
    const auto archived =
        Json::parse(kit::read_file(settings::data_directory() / ARCHIVE / archives()[0]));
    // Messages are counted, not exchanges: "Hello" and its reply make 2.
    EXPECT_EQ(archived.at("turn_count"), 2);
    EXPECT_EQ(archived.at("opening_line"), "Hello");

    say(session, "Again");
    post("/chat/history/delete-live", {{"session_id", session}});
    // The repeat meets a thread that is already empty and must still succeed. Neither call
    // archives anything, so the count below stays at 1.
    post("/chat/history/delete-live", {{"session_id", session}});
    EXPECT_THAT(resumed(session), IsEmpty());
    EXPECT_EQ(archives().size(), 1U);
}

TEST_F(ChatHistory, AReopenedConversationGoesBackIntoItsOwnArchiveAndLosesNothing) {
    say(session, "Hello");
    post("/chat/history/close", {{"session_id", session}});
    const auto first = archives().at(0);
    // Returns the answer so that the first use can check it. Later uses need only the effect on
    // the live thread.
    const auto reopen = [&] {
        return post("/chat/history/continue", {{"session_id", session}, {"filename", first}});
    };
    const auto turns = [&](const fs::path& name) {
        return Json::parse(kit::read_file(settings::data_directory() / ARCHIVE / name))
            .at("turn_count");
    };
    EXPECT_EQ(reopen(), Json({{"response", "Picking this back up."},
                              {"history",
                               {{{"role", "user"}, {"content", "Hello"}},
                                {{"role", "assistant"}, {"content", "Ask away."}}}}}));
    say(session, "More");
    post("/chat/history/close", {{"session_id", session}});
    // The reopened thread remembers its archive: closing it rewrites the same file, whose count
    // grows from 2 to 4, and adds no second one.
    EXPECT_THAT(archives(), ElementsAre(first));
    EXPECT_EQ(turns(first), 4);

    // Deleting the live copy leaves the archive at 4 messages and also ends the tie to it. The
    // next conversation therefore closes into a new file, which makes 2 archives, instead of
    // overwriting the first.
    reopen();
    post("/chat/history/delete-live", {{"session_id", session}});
    say(session, "Something else");
    post("/chat/history/close", {{"session_id", session}});
    ASSERT_EQ(archives().size(), 2U);
    EXPECT_EQ(turns(first), 4);

    // An unclosed thread is in the way when the archive is reopened. It is archived first, giving
    // 3 files, and then the 4 messages of the reopened one take its place.
    say(session, "Never closed");
    reopen();
    EXPECT_EQ(archives().size(), 3U);
    EXPECT_THAT(resumed(session), ElementsAre("Hello", "Ask away.", "More", "Ask away."));
    EXPECT_EQ(
        service.post("/chat/history/continue", {{"session_id", session}, {"filename", "gone.json"}})
            .status,
        404);
    // A failed reopening must leave the live thread as it was, so the file has to be found before
    // anything is replaced.
    EXPECT_THAT(resumed(session), testing::SizeIs(4));
}

TEST_F(ChatHistory, TheListIsNewestFirstAndAnArchivingForgetsOldArchivesButFavourites) {
    EXPECT_EQ(get("/chat/history", session), Json({{"sessions", Json::array()}}));
    say(session, "Hello");
    post("/chat/history/close", {{"session_id", session}});
    const auto name = archives().at(0).string();
    const auto folder = settings::data_directory() / ARCHIVE;
    // One file for each case: an old archive with a date, a favourite with odd types and missing
    // fields, a file that is not valid JSON, and below them a directory whose name ends like an
    // archive's.
    kit::write_file(folder / "old.json", R"({"archived_at": "2020-01-01T00:00:00"})");
    kit::write_file(folder / "kept.json", R"({"favourite": "yes", "title": 7})");
    kit::write_file(folder / "broken.json", "{");
    fs::create_directory(folder / "folder.json");
    // Ageing the favourite and the broken file as well shows that something other than their age
    // spares them.
    for (const auto* aged : {"old.json", "kept.json", "broken.json"}) {
        fs::last_write_time(folder / aged,
                            fs::file_time_type::clock::now() - std::chrono::days(91));
    }
    const auto favourite = [&](std::string_view filename) {
        return service.post(
            fmt::format("/chat/history/favourite?session_id={}&filename={}", session, filename));
    };
    // Only the last part of the path counts, so "x/" plus the name switches the same archive on.
    // The second call switches it off again, which proves that both reached one file.
    EXPECT_EQ(favourite("x/" + name).ok(), Json({{"favourite", true}}));
    EXPECT_EQ(favourite(name).ok(), Json({{"favourite", false}}));
    EXPECT_EQ(favourite("broken.json").status, 404);

    // Only an archiving forgets: a listing, which any page may ask for, deletes nothing.
    EXPECT_EQ(get("/chat/history", session).at("sessions").size(), 3U);
    EXPECT_TRUE(fs::exists(folder / "old.json"));
    say(session, "Hello again");
    post("/chat/history/close", {{"session_id", session}});

    const auto listed = get("/chat/history", session).at("sessions");
    // Still 3, since the new archive came in and old.json went. The new one stands first and the
    // earlier conversation second.
    ASSERT_EQ(listed.size(), 3U);
    EXPECT_EQ(listed[1].at("filename"), name);
    EXPECT_EQ(listed[1].at("turn_count"), 2);
    // Without a date the favourite sorts last. Missing fields are filled with an empty text or 0,
    // while the number as title and the text as favourite are passed on as stored.
    EXPECT_EQ(listed[2], Json({{"filename", "kept.json"},
                               {"archived_at", ""},
                               {"title", 7},
                               {"opening_line", ""},
                               {"turn_count", 0},
                               {"favourite", "yes"}}));
    EXPECT_FALSE(fs::exists(folder / "old.json"));
    EXPECT_TRUE(fs::exists(folder / "broken.json"));
}

TEST_F(ChatHistory, AnArchiveIsViewedAndDeletedOnlyInsideItsFolder) {
    say(session, "Hello");
    post("/chat/history/close", {{"session_id", session}});
    const auto name = archives().at(0).string();
    const auto stored = kit::read_file(settings::data_directory() / ARCHIVE / name);
    // Encoding keeps slashes and dots intact within the query, so the route receives the very name
    // under test.
    const auto view = [&](std::string_view filename) {
        return service.get(fmt::format("/chat/history/view?session_id={}&filename={}", session,
                                       http::percent_encode(filename)));
    };
    // The folders in the name are dropped and the rest is looked up among the archives, so this
    // still finds the file.
    EXPECT_EQ(view("../elsewhere/" + name).ok(), Json::parse(stored));

    // Lies directly above the archive folder, where "../x.json" would lead if it were followed.
    const auto outside = settings::data_directory() / "x.json";
    kit::write_file(outside, "{}");
    for (const auto* hostile : {"../../x.json", "/tmp/x.json", "../x.json", "", ".", ".."}) {
        EXPECT_EQ(view(hostile).status, 404) << hostile;
        EXPECT_EQ(
            service.post("/chat/history/delete", {{"session_id", session}, {"filename", hostile}})
                .status,
            404)
            << hostile;
    }
    EXPECT_TRUE(fs::exists(outside));

    kit::write_file(settings::data_directory() / ARCHIVE / "broken.json", "{");
    EXPECT_EQ(view("broken.json").status, 404);
    post("/chat/history/delete", {{"session_id", session}, {"filename", name}});
    // The first deletion removed the file, so the same request now reports that there is none.
    EXPECT_EQ(
        service.post("/chat/history/delete", {{"session_id", session}, {"filename", name}}).body,
        R"({"detail":"Archive not found."})");
    EXPECT_THAT(archives(), ElementsAre("broken.json"));
}

TEST_F(ChatHistory, SwitchingRecordingOffDeletesWhatWasKeptAndKeepsNothingNew) {
    say(session, "Hello");
    post("/chat/history/close", {{"session_id", session}});
    // Leaves a live thread beside the archive, so that opting out has both kinds of record to
    // delete.
    say(session, "Still here?");
    EXPECT_EQ(get("/chat/history/preferences", session), Json({{"opt_out", false}}));

    EXPECT_EQ(post("/chat/history/opt-out", {{"session_id", session}}), Json({{"ok", true}}));
    EXPECT_EQ(get("/chat/history/preferences", session), Json({{"opt_out", true}}));
    EXPECT_THAT(archives(), IsEmpty());
    EXPECT_FALSE(fs::exists(settings::data_directory() / "User_chat.json"));
    // The turn itself still succeeds; only its recording is left out.
    say(session, "Not kept");
    EXPECT_THAT(resumed(session), IsEmpty());
    EXPECT_FALSE(fs::exists(settings::data_directory() / "User_chat.json"));
    // The usage record is not part of the chat's history and outlives the opting out. The fixture
    // opened one session, hence 1.
    EXPECT_EQ(Json::parse(kit::read_file(settings::data_directory() / "User_usage.json"))
                  .at("login_count"),
              1);

    // The earlier request left the flag out and that meant true, so switching recording back on
    // has to say false. What was said in between does not come back.
    post("/chat/history/opt-out", {{"session_id", session}, {"opt_out", false}});
    EXPECT_THAT(resumed(session), IsEmpty());
    say(session, "Kept");
    EXPECT_THAT(resumed(session), ElementsAre("Kept", "Ask away."));
}

TEST_F(ChatHistory, RequestsNeedTheirSessionAndItMustExist) {
    // A missing session id is a malformed request, 422, whether it belongs in the query or in the
    // body. An id that is given but unknown is 404.
    EXPECT_EQ(service.get("/chat/resume").status, 422);
    EXPECT_EQ(service.post("/chat/history/opt-out", Json::object()).status, 422);
    const auto unknown = service.post("/chat/history/close", {{"session_id", "nobody"}});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_THAT(unknown.body, testing::HasSubstr("Session not found: nobody"));
}

/// A turn that ends after its graph was deleted writes nothing: neither for the graph that is gone
/// nor into one that takes its name later.
TEST_F(ChatHistory, ATurnThatEndsAfterItsGraphWasDeletedWritesNothing) {
    const auto data = settings::data_directory();
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", "Ann"}}).ok();
    const auto admin_key =
        json::plain(post("/org/group/create",
                         {{"group_name", "Crew"}, {"creator_tag", "ann"}, {"invite_code", "open"}})
                        .at("admin_key"));
    // One way of losing a graph: the name its chat file would start with, a session opened on it,
    // and the request that deletes it.
    struct Deleted {
        std::string name;
        std::string session;
        std::function<void()> remove;
    };
    const std::vector<Deleted> deletions{
        {"Ann", service.open_session({{"active_db", "~/.zeq-kg/Ann.db"}}),
         [&] { service.remove("/identity/Ann").ok(); }},
        {"Crew",
         service.open_session({{"velmora_mode", "organization"},
                               {"contributor_tag", "ann"},
                               {"active_db", "~/.zeq-kg/Crew.db"}}),
         [&] {
             service.remove("/org/group/Crew", {{"admin_key", admin_key}}).ok();
         }},
    };
    std::size_t turns = 0;
    for (const auto& [name, held, remove] : deletions) {
        // The model holds back its answer, so the turn has to run on a thread of its own while
        // this one deletes the graph.
        service.model.hold("AVAILABLE BOUGH IDs");
        auto turn = std::async(std::launch::async, [&, session = held] {
            return service.post("/chat/turn", {{"session_id", session}, {"input", "Hello"}});
        });
        // Calls are counted over the whole test, so the wait is for 1 with Ann and for 2 with
        // Crew. Deleting before the turn has reached the model would test a turn that starts too
        // late, not one that ends too late.
        service.model.wait_for_calls("AVAILABLE BOUGH IDs", ++turns);
        remove();
        service.model.release();
        EXPECT_EQ(turn.get().status, 410) << name;
        EXPECT_FALSE(fs::exists(data / (name + "_chat.json"))) << name;
    }

    // A new graph under the old name must begin with an empty thread, not with the "Hello" of the
    // turn that was cut off.
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", "Ann"}}).ok();
    EXPECT_THAT(resumed(service.open_session({{"active_db", "~/.zeq-kg/Ann.db"}})), IsEmpty());
}

}  // namespace
}  // namespace velmora::web
