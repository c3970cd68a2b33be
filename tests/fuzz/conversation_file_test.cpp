/*
 * Feeds damaged conversation files to the service and checks that its routes still answer without
 * a server error. A `Conversations` object opens a session, holds two turns and closes them, which
 * yields a live file and an archive written by the service itself. Those texts are the seeds that
 * `run` mutates; each round puts one mutation on disk and walks the routes that would read it. The
 * same code serves both kinds of conversation, which differ only in their routes and file names.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "fuzz/fuzz.hpp"
#include "fuzz/in_process.hpp"
#include "kit/sandbox.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"

namespace velmora::fuzz {
namespace {

namespace fs = std::filesystem;

/// One kind of conversation that the service keeps beside the person's graph.
struct Conversation {
    /// What the side files add to the graph's name.
    std::string_view files;
    // Takes the person's words as `input`.
    std::string_view turn;
    std::string_view close;
    // Also the stem of the `/view`, `/favourite` and `/continue` routes.
    std::string_view history;
    // Called with GET for the help chat and with POST for the other kind, as `resume()` decides.
    std::string_view resume;
};

constexpr Conversation HELP_CHAT{"_chat", "/chat/turn", "/chat/history/close", "/chat/history",
                                 "/chat/resume"};
constexpr Conversation REFLECT{"_reflect", "/explore/think/turn", "/explore/think/close",
                               "/reflect/history", "/explore/think/start"};

/// A session of its own on the person's graph, whose conversations are the files to damage.
struct Conversations {
    // The answer is scripted before the first request is made. By then `session` is already open,
    // since the members are initialised before this body runs.
    explicit Conversations(const Conversation& kind) : kind(kind) {
        service.model.on("", "A considered answer, long enough to be taken for one.");
        resume();
    }

    fs::path live_file() const { return data(".json"); }
    fs::path archive_folder() const { return data("_archive"); }

    // The body is taken by value, so adding the session id does not alter the caller's copy.
    kit::HttpReply post(std::string_view route, Json body = Json::object()) const {
        body["session_id"] = session;
        return service.post(route, body);
    }
    // An empty `filename` is still sent as a parameter, so one form of URL serves the routes with
    // and without a file.
    kit::HttpReply get(std::string_view route, std::string_view filename = "") const {
        return service.get(fmt::format("{}?session_id={}&filename={}", route, session,
                                       http::percent_encode(filename)));
    }
    kit::HttpReply say(std::string_view words) const { return post(kind.turn, {{"input", words}}); }
    kit::HttpReply close() const { return post(kind.close); }
    kit::HttpReply resume() const {
        return kind.resume.starts_with("/chat") ? get(kind.resume) : post(kind.resume);
    }

    /// What the service itself wrote after two turns, and then after the close.
    std::vector<std::string> written() const {
        // The accents, Chinese text, line break and emoji give the mutations multi-byte characters
        // and escapes to break.
        say("Hello, Zoë’s question: 中文?").ok();
        say("And\nthen 😀").ok();
        // Read before the close, which is what fills the archive folder. The live file therefore
        // comes first in the result and the archives follow, and both fuzzers rely on that order.
        std::vector<std::string> files{kit::read_file(live_file())};
        close().ok();
        for (const auto& entry : fs::directory_iterator(archive_folder())) {
            files.push_back(kit::read_file(entry.path()));
        }
        return files;
    }

    const Conversation& kind;
    InProcessService service;
    // Must stay below `service`, because its initialiser sends a request through it.
    std::string session = service.open_session();

    // For the help chat, ".json" gives `User_chat.json` and "_archive" gives `User_chat_archive`.
    fs::path data(std::string_view suffix) const {
        return settings::data_directory() / fmt::format("User{}{}", kind.files, suffix);
    }
};

void expect_answered(const kit::HttpReply& reply) {
    // A refusal with a 4xx status is a proper answer to a damaged file; only a 5xx counts as a
    // failure.
    EXPECT_LT(reply.status, 500) << reply;
}

/// A side file that is not UTF-8 is refused as a whole, so only what lies behind that is looked
/// for.
void damage(const fs::path& file, std::string_view input) {
    kit::write_file(file, text::repair_utf8(input));
}

/// A damaged live conversation is resumed, talked on and closed.
void fuzz_live_file(const Conversation& kind) {
    Conversations conversations(kind);
    const auto seeds = conversations.written();
    run({seeds.front()},
        [&](const std::string& input) {
            // Each round ends with a close, so without this the archives of earlier rounds would
            // pile up.
            fs::remove_all(conversations.archive_folder());
            damage(conversations.live_file(), input);
            expect_answered(conversations.resume());
            const auto turn = conversations.say("Still there?");
            expect_answered(turn);
            // When a turn is accepted, it must also have been stored: whatever the damage left
            // before it, the history has to end with the person's words and then the reply.
            if (turn.status == 200) {
                const auto history = conversations.resume().ok().at("history");
                ASSERT_GE(history.size(), 2U);
                EXPECT_EQ(history.back().at("content"), turn.json().at("response"));
                EXPECT_EQ(history.at(history.size() - 2).at("content"), "Still there?");
            }
            expect_answered(conversations.close());
        },
        {.rounds_in_the_suite = ROUTE_ROUNDS});
}

/// A damaged archive is listed, shown, starred and taken up again.
void fuzz_archive(const Conversation& kind) {
    Conversations conversations(kind);
    auto seeds = conversations.written();
    // Drops the live file, which `written()` puts first, and leaves the archives.
    seeds.erase(seeds.begin());
    // A fixed name, so that the requests below can ask for the file without listing the folder
    // first.
    const std::string name = "2025-03-07_14-05.json";
    const auto history = std::string(kind.history);
    run(seeds,
        [&](const std::string& input) {
            fs::remove_all(conversations.archive_folder());
            // Clears what the previous round may have left open, so that `/continue` starts from
            // the archive alone.
            fs::remove(conversations.live_file());
            damage(conversations.archive_folder() / name, input);
            expect_answered(conversations.get(history));
            expect_answered(conversations.get(history + "/view", name));
            // Goes to the service directly, because this route gets its session id in the query,
            // while `post()` would put it in the body.
            expect_answered(
                conversations.service.post(fmt::format("{}/favourite?session_id={}&filename={}",
                                                       history, conversations.session, name),
                                           Json::object()));
            const auto reopened = conversations.post(history + "/continue", {{"filename", name}});
            expect_answered(reopened);
            // A refused archive leaves nothing to talk on, so the turn and the close are tried
            // only after a success.
            if (reopened.status == 200) {
                expect_answered(conversations.say("Where were we?"));
                expect_answered(conversations.close());
            }
        },
        {.rounds_in_the_suite = ROUTE_ROUNDS});
}

// The test's name also names the file kept by a timed search, here `HelpChatThreads.input`.
TEST(Fuzz, HelpChatThreads) {
    fuzz_live_file(HELP_CHAT);
}

TEST(Fuzz, ReflectThreads) {
    fuzz_live_file(REFLECT);
}

TEST(Fuzz, HelpChatArchives) {
    fuzz_archive(HELP_CHAT);
}

TEST(Fuzz, ReflectArchives) {
    fuzz_archive(REFLECT);
}

}  // namespace
}  // namespace velmora::fuzz
