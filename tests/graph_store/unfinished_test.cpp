/*
 * Checks what happens to marks, small files that list the paths a write is about to touch, once
 * their writer is gone. A mark lies in a folder named after its kind, and taking it up either
 * undoes a creation or copy, or completes a deletion that had begun. The tests lay out files and a
 * mark in the data directory, call take_up_abandoned_writes and look at what remains. A mark that
 * is still held, or one reached through a link, must have no effect.
 */
#include "graph_store/unfinished.hpp"

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "settings/settings.hpp"

namespace velmora::graph_store {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

/// A mark whose writer is gone, listing `listed`, beside the files `present` of the data directory.
struct Abandoned {
    const char* name;
    const UnfinishedWrites* kind;
    // Entries are relative to the data directory; a trailing slash in `present` stands for a
    // folder.
    std::vector<const char*> listed;
    std::vector<const char*> present;
    /// What is left of `present` once the name's writes are taken up, and whether the mark stays.
    std::vector<const char*> left;
    bool mark_stays = false;
};

fs::path in_data(std::string_view entry) {
    return settings::data_directory() / entry;
}

std::vector<std::string> entries_left(const std::vector<const char*>& present) {
    std::vector<std::string> left;
    for (const auto* entry : present) {
        // The status of the entry itself is asked for, so a link counts as present even when its
        // target is missing.
        if (fs::exists(fs::symlink_status(in_data(entry)))) left.emplace_back(entry);
    }
    return left;
}

fs::path leave_mark(const Abandoned& write) {
    for (const auto* entry : write.present) {
        if (std::string_view(entry).ends_with("/")) {
            fs::create_directories(in_data(entry));
        } else {
            kit::write_file(in_data(entry), "");
        }
    }
    const auto mark = in_data(fmt::format("_unfinished/{}/X.mark", write.kind->kind()));
    // The mark is held for as long as this object lives. On return it is released but its file
    // remains, which is the state that a vanished writer leaves.
    files::Mark writing(mark);
    for (const auto* entry : write.listed) writing.record(in_data(entry));
    return mark;
}

// Whatever the kind, a write whose writer is gone is taken up by what its mark lists, and nothing
// else of the name, nor of another name, is touched.
TEST(Unfinished, AnAbandonedWriteIsTakenUpByWhatItsMarkLists) {
    // A listed database takes its .wal file with it. A deletion is completed only if it had begun:
    // with X.db still there all files stay, but with it gone the listed rest goes too, folder
    // included. X_context.md was not listed and therefore stays.
    const Abandoned cases[] = {
        {"a graph cut short", &NEW_GRAPHS, {"X.db"}, {"X.db", "X.db.wal"}, {}},
        {"a graph claimed but not begun", &NEW_GRAPHS, {}, {}, {}},
        {"a copy beside a graph that was there before it",
         &IDENTITY_COPIES,
         {"X_onboarded"},
         {"X_onboarded", "X_ledger.md", "Y_onboarded"},
         {"X_ledger.md", "Y_onboarded"}},
        {"a group whose record was not yet saved",
         &GROUP_CREATIONS,
         {"X.db", "X_admin.json"},
         {"X.db"},
         {}},
        {"a deletion that had removed nothing",
         &IDENTITY_DELETIONS,
         {"X.db", "X_ledger.md"},
         {"X.db", "X_ledger.md"},
         {"X.db", "X_ledger.md"}},
        {"a deletion whose database was gone",
         &IDENTITY_DELETIONS,
         {"X.db", "X_ledger.md", "X_chat_archive"},
         {"X.db.wal", "X_ledger.md", "X_chat_archive/", "X_context.md"},
         {"X_context.md"}},
        {"an earlier version's copy, which lists nothing",
         &IDENTITY_COPIES,
         {},
         {"X_onboarded"},
         {"X_onboarded"},
         true},
    };
    for (const auto& write : cases) {
        SCOPED_TRACE(write.name);
        const auto mark = leave_mark(write);
        // Taking up the writes of another name first shows that the name restricts the work.
        take_up_abandoned_writes("Y");
        EXPECT_TRUE(fs::exists(mark)) << "another name's write was taken up";
        take_up_abandoned_writes("X");
        EXPECT_THAT(entries_left(write.present), ElementsAreArray(write.left));
        EXPECT_EQ(fs::exists(mark), write.mark_stays);
        // Each case uses the name X again, so files left by one would spoil the next.
        fs::remove_all(settings::data_directory());
    }
}

TEST(Unfinished, AWriteWhoseWriterIsAtWorkIsLeft) {
    kit::write_file(in_data("X.db"), "");
    // This mark stays held until the end of the test, so its writer counts as at work even within
    // the same process.
    files::Mark writing(in_data("_unfinished/graph-creation/X.mark"));
    writing.record(in_data("X.db"));
    take_up_abandoned_writes();
    EXPECT_TRUE(fs::exists(in_data("X.db")));
    // A second claim on the name gives nothing while the first is held.
    EXPECT_FALSE(NEW_GRAPHS.claim("X"));
}

TEST(Unfinished, AFolderOfMarksThatIsALinkIsNeitherFollowedNorWrittenThrough) {
    const kit::TemporaryFolder elsewhere;
    fs::create_directories(elsewhere.path() / "graph-creation");
    kit::write_file(in_data("X.db"), "");
    // The list is a path closed by a null byte. It names an existing file, so following the link
    // would visibly delete X.db.
    kit::write_file(elsewhere.path() / "graph-creation/X.mark",
                    in_data("X.db").string() + std::string(1, '\0'));
    fs::create_directories(settings::data_directory());
    fs::create_directory_symlink(elsewhere.path(), in_data("_unfinished"));
    take_up_abandoned_writes();
    EXPECT_TRUE(fs::exists(in_data("X.db")));
    // Making a claim would create a folder behind the link, so it throws instead; reaching the
    // line after it is the failure.
    try {
        std::ignore = IDENTITY_COPIES.claim("Copy");
        ADD_FAILURE() << "a claim was made through the link";
    } catch (const ExpectedFailure& refused) {
        EXPECT_THAT(refused.what(), testing::HasSubstr("_unfinished is a link"));
    }
    EXPECT_THAT(entries_left({"X.db"}), ElementsAre("X.db"));
    EXPECT_FALSE(fs::exists(elsewhere.path() / "identity-copy"));
}

}  // namespace
}  // namespace velmora::graph_store
