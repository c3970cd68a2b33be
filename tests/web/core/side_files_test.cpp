/*
 * Checks the files kept beside a graph: usage counts, personal context, ledger, openings, check-in
 * state and archived conversations. Each test derives its paths from the one graph path `DB`,
 * often plants a damaged file, a link or an old date there, and then calls the functions that read
 * or change it. The archive tests save a live conversation and clear it, which stores it in a
 * folder under a title from the scripted model. Time limits are tested with a fake clock or by
 * setting back a file's write time.
 */
#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "kit/provider/scripted_provider.hpp"
#include "support/lists.hpp"
#include "web/core/files/archives.hpp"
#include "web/core/files/checkin_clock.hpp"
#include "web/core/files/personal_files.hpp"
#include "web/core/files/usage.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ElementsAre;

// The graph's own name ends in ".db" here. Only the last ending may be cut off, so the usage file
// is "my.db_usage.json" and not "my_usage.json".
constexpr char DB[] = "~/.zeq-kg/my.db.db";

TEST(SideFiles, SimultaneousChangesLoseNothing) {
    // A count that is no number is taken as zero, so eight logins give 8, and the unrelated
    // opt-out must survive every rewrite.
    kit::write_file(USAGE_FILE.path(DB),
                    R"({"login_count": "many", "chat_history_opt_out": true})");
    {
        // The threads join when this vector is destroyed at the end of the block, so the file is
        // read only after all eight increments.
        std::vector<std::jthread> logins;
        for (int n = 0; n < 8; ++n) logins.emplace_back([] { increment_login_count(DB); });
    }
    EXPECT_EQ(kit::read_file(settings::data_directory() / "my.db_usage.json"),
              "{\n  \"login_count\": 8,\n  \"chat_history_opt_out\": true\n}");
}

TEST(SideFiles, AnUnreadableFileIsNotAnEmptyOne) {
    // JSON that breaks off counts as having no value, so the count starts again at 1. A byte that
    // is not valid UTF-8, or a folder in the file's place, throws instead.
    kit::write_file(USAGE_FILE.path(DB), "{\"cut");
    EXPECT_EQ(increment_login_count(DB), 1);
    kit::write_file(USAGE_FILE.path(DB), "\xff");
    EXPECT_THROW(increment_login_count(DB), std::runtime_error);
    fs::create_directory(CONTEXT_FILE.path(DB));
    EXPECT_THROW(read_personal_context(DB), std::runtime_error);
}

TEST(SideFiles, ALinkInPlaceOfOneLeadsNowhere) {
    const kit::TemporaryFolder elsewhere;
    kit::write_file(elsewhere / "private.md", "Not the person's.");
    fs::create_directories(settings::data_directory());
    fs::create_symlink(elsewhere / "private.md", CONTEXT_FILE.path(DB));
    // The target does not exist, so an append that followed the link would create it, which is
    // checked below.
    fs::create_symlink(elsewhere / "made.md", LEDGER_FILE.path(DB));

    EXPECT_THROW(read_personal_context(DB), std::runtime_error);
    EXPECT_THROW(append_ledger_entry(DB, "Entry"), std::runtime_error);
    EXPECT_FALSE(fs::exists(elsewhere / "made.md"));
    // A write replaces the link itself: the text is then read back from the person's own file, and
    // the link's old target keeps its content.
    CONTEXT_FILE.write(DB, "Mine.");
    EXPECT_EQ(read_personal_context(DB), "Mine.");
    EXPECT_EQ(kit::read_file(elsewhere / "private.md"), "Not the person's.");
}

TEST(SideFiles, LedgerGrowsAndOpeningsDoNot) {
    const kit::FakeClock time;
    append_ledger_entry(DB, "  First\n");
    append_ledger_entry(DB, "Se\r\ncond");
    // Entries are trimmed, "\r\n" becomes "\n", and a blank line separates them. The fake clock
    // keeps both dates equal to the `local_date()` expected here.
    EXPECT_EQ(read_personal_ledger(DB),
              fmt::format("---\n{0}\nFirst\n\n---\n{0}\nSe\ncond", local_date()));

    // With a limit of 2, the third opening pushes out the oldest, "a".
    for (const auto* opening : {"a", "b", "é"}) append_think_opening(DB, opening, 2);
    EXPECT_EQ(kit::read_file(THINK_OPENINGS_FILE.path(DB)), "[\n  \"b\",\n  \"é\"\n]");
}

TEST(SideFiles, SearchesAreCappedByTheDay) {
    kit::FakeClock time;
    // Twenty searches pass, the 21st is refused, and a day later the count starts afresh.
    for (int n = 0; n < 20; ++n) EXPECT_TRUE(check_and_increment_search_cap(DB));
    EXPECT_FALSE(check_and_increment_search_cap(DB));
    time.advance(24h);
    EXPECT_TRUE(check_and_increment_search_cap(DB));
}

TEST(Checkin, OffersComeMonthlyAndEveryThirdDependsOnConsent) {
    kit::FakeClock time;
    // The first call offers nothing, and 29 days and 22 hours later it is still too early.
    EXPECT_FALSE(next_checkin_offer(DB));
    time.advance(29 * 24h + 22h);
    EXPECT_FALSE(next_checkin_offer(DB));

    // The count of offers runs on through the rounds, so the third, sixth and ninth depend on
    // consent: not yet asked gives the question, yes gives the abandonment check-in, and no gives
    // an ordinary one.
    for (const auto& [consent, third] :
         {std::pair{std::optional<bool>(), CheckinType::AbandonmentConsent},
          {true, CheckinType::Abandonment},
          {false, CheckinType::Completed}}) {
        CHECKIN_FILE.update(
            DB, [&, answer = consent](CheckinState& state) { state.abandonment_consent = answer; });
        for (const auto type : {CheckinType::Completed, CheckinType::Completed, third}) {
            time.advance(31 * 24h);
            EXPECT_EQ(next_checkin_offer(DB).value().type, type);
            // Making an offer uses it up, so asking again at the same moment gives nothing.
            EXPECT_FALSE(next_checkin_offer(DB));
        }
    }

    CHECKIN_FILE.update(DB, [](CheckinState& state) { state.checkin_opt_out = true; });
    // Long enough for another offer, so only the opt-out can hold it back.
    time.advance(31 * 24h);
    EXPECT_FALSE(next_checkin_offer(DB));
}

class Archives : public testing::Test {
protected:
    static std::vector<fs::path> files(const ConversationStore& store = REFLECT_STORE) {
        return lists::map(entries_of(store.folder.path(DB)),
                          [](const auto& entry) { return entry.path(); });
    }
    static Archive read(const fs::path& file) {
        return read_what_fits<Archive>(read_json_file(file).value());
    }

    const engine::Transcript talk{{"philosopher", " What\nnow?"}, {"person", "My job"}};
    kit::ScriptedProvider model;
};

TEST_F(Archives, NoConversationReplacesAnother) {
    // The clock never advances, so the time alone cannot keep the archives' file names apart.
    const kit::FakeClock time;
    model.in_turn("Philosopher:  What\nnow?\nPerson: My job",
                  {"\"Work\"\nSecond line", kit::Answer::failure()});
    // Four conversations leave three archives. The first takes the first line of the model's
    // answer without its quotes, "Work"; the next two fall back to the person's words, "My job";
    // the last holds no word from the person and is cleared without an archive.
    for (const auto& history : {talk, talk, talk, lists::first(talk, 1)}) {
        REFLECT_STORE.live.save(DB, {.history = history});
        REFLECT_STORE.clear(DB);
        EXPECT_FALSE(REFLECT_STORE.live.exists(DB));
    }
    const auto archives = lists::map(files(), read);
    EXPECT_THAT(lists::map(archives, &Archive::title),
                testing::UnorderedElementsAre("Work", "My job", "My job"));
    EXPECT_EQ(archives.at(0).opening_line, " What now?");
    EXPECT_EQ(archives.at(0).history, talk);
}

TEST_F(Archives, AReopenedOneKeepsItsFileAndItsMark) {
    const auto file = REFLECT_STORE.folder.path(DB) / "old.json";
    write_json_file(file, {{"favourite", true}});
    // Only the last part of the given name counts, so this rewrites old.json within the folder and
    // keeps the favourite mark already in it.
    REFLECT_STORE.archive(DB, talk, {.filename_override = "../../old.json", .proposals_found = 2});
    EXPECT_THAT(files(), ElementsAre(file));
    EXPECT_TRUE(read(file).favourite);
    EXPECT_EQ(read(file).proposals_found.value(), 2);
    EXPECT_FALSE(REFLECT_STORE.archive_path(DB, ".."));
}

TEST_F(Archives, TheLiveConversationOutlastsAFailedArchiving) {
    REFLECT_STORE.live.save(DB, {.history = talk});
    // A plain file where the folder belongs makes archiving fail, and the live conversation may be
    // deleted only once its archive is written.
    kit::write_file(REFLECT_STORE.folder.path(DB), "a file in the folder's place");
    EXPECT_THROW(REFLECT_STORE.clear(DB), std::runtime_error);
    EXPECT_EQ(REFLECT_STORE.live.load(DB).history, talk);
}

TEST_F(Archives, AFolderThatIsALinkIsNeverFollowed) {
    const kit::TemporaryFolder elsewhere;
    kit::write_file(elsewhere / "theirs.json", R"({"title": "Theirs"})");
    // Old enough for the cleanup to delete, had it followed the link.
    fs::last_write_time(elsewhere / "theirs.json", fs::file_time_type::clock::now() - 91 * 24h);
    fs::create_directories(settings::data_directory());
    fs::create_directory_symlink(elsewhere.path(), CHAT_STORE.folder.path(DB));
    CHAT_STORE.live.save(DB, {.history = talk});
    model.on("", "A title");

    EXPECT_THROW(CHAT_STORE.list_archives(DB), std::runtime_error);
    EXPECT_THROW(CHAT_STORE.read_archive(DB, "theirs.json"), std::runtime_error);
    EXPECT_THROW(CHAT_STORE.clear(DB), std::runtime_error);
    EXPECT_THROW(CHAT_STORE.cleanup_old_archives(DB), std::runtime_error);
    EXPECT_THROW(CHAT_STORE.purge(DB), std::runtime_error);
    EXPECT_EQ(lists::map(fs::directory_iterator(elsewhere.path()),
                         [](const auto& entry) { return entry.path().filename(); }),
              std::vector<fs::path>{"theirs.json"});
}

TEST_F(Archives, AgeSparesFavouritesButAPurgeSparesNothing) {
    const auto folder = CHAT_STORE.folder.path(DB);
    // Of the five, only old.json goes: broken.json cannot be read, liked.json is a favourite,
    // notes.txt is no archive, and recent.json is 89 days old.
    for (const auto& [name, content, days] : {std::tuple{"broken.json", "{", 91},
                                              {"liked.json", R"({"favourite": true})", 91},
                                              {"notes.txt", "{}", 91},
                                              {"old.json", "{}", 91},
                                              {"recent.json", "{}", 89}}) {
        kit::write_file(folder / name, content);
        // Set after the content, since writing the file would renew its time.
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - days * 24h);
    }
    CHAT_STORE.cleanup_old_archives(DB);
    EXPECT_EQ(files(CHAT_STORE).size(), 4);
    EXPECT_FALSE(fs::exists(folder / "old.json"));

    CHAT_STORE.live.save(DB, {.history = talk});
    CHAT_STORE.purge(DB);
    EXPECT_THAT(files(CHAT_STORE), testing::IsEmpty());
    EXPECT_FALSE(CHAT_STORE.live.exists(DB));
}

}  // namespace
}  // namespace velmora::web
