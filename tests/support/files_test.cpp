/*
 * Checks the file helpers on real folders, including what happens when several writers meet or one
 * is killed. Writes go through a draft that is renamed into place, so a reader finds the old
 * content or the new, and drafts left by a dead writer can be swept away later. Other checks cover
 * confining a name to its folder and marks, which list paths for a later holder. Child processes
 * and file locks are used directly, so the code relies on POSIX.
 */
#include "support/files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <thread>

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "support/descriptor.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(Files, AreWrittenForTheirOwnerOnly) {
    const kit::TemporaryFolder folder;
    ASSERT_TRUE(files::write_atomically(folder / "new/key", "secret"));
    EXPECT_EQ(kit::read_file(folder / "new/key"), "secret");
    // The missing parent folder is created as well, with mode 0700, and the file gets 0600.
    EXPECT_EQ(fs::status(folder / "new").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / "new/key").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Files, AFailureIsReportedAndLeavesNothingBehind) {
    const kit::TemporaryFolder folder;
    kit::write_file(folder / "taken/file", "kept");
    EXPECT_FALSE(files::write_atomically(folder / "taken", "x"));
    // The length of 16 keeps the zero byte inside the name. A system call would stop at it and see
    // "taken/file", so without a refusal the existing file would be replaced.
    EXPECT_FALSE(files::write_atomically(folder / std::string_view("taken/file\0.json", 16), "x"));
    // Only "taken" may remain; a draft left by the failed write would be a second entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
    EXPECT_EQ(kit::read_file(folder / "taken/file"), "kept");

    EXPECT_FALSE(files::read(folder / "taken"));
    // A missing file is a success that holds nothing, while reading a folder is a failure, so
    // callers can treat "not there yet" apart from a real error.
    EXPECT_EQ(*files::read(folder / "missing"), std::nullopt);
}

TEST(Files, UpdatesFromThreadsAndProcessesAreAllKept) {
    const kit::TemporaryFolder folder;
    const auto add_twenty = [&] {
        for (int i = 0; i < 20; ++i) {
            files::update(folder / "tally", [](const auto& tally) {
                // The new content is worked out from the old one, so two updates that overlap
                // without a lock would read the same tally and lose a mark.
                return tally.value_or("") + "|";
            }).or_throw();
        }
    };
    // The fork comes before the threads start, because a child inherits only the forking thread
    // and any lock held by another would stay locked in it. The child leaves through _exit so that
    // it does not run the test program's own shutdown.
    const auto child = ::fork();
    if (child == 0) {
        add_twenty();
        ::_exit(0);
    }
    std::array threads{std::thread(add_twenty), std::thread(add_twenty)};
    for (auto& thread : threads) thread.join();
    ::waitpid(child, nullptr, 0);
    // Three writers with twenty marks each: two threads and one process. Locking that worked only
    // within a process would fall short of 60.
    EXPECT_EQ(kit::read_file(folder / "tally").size(), 60u);
}

TEST(Files, ANameCannotLeaveItsFolder) {
    const kit::TemporaryFolder root;
    const auto folder = root / "data";
    fs::create_directories(folder);
    fs::create_directory_symlink(root.path(), folder / "out");
    fs::create_symlink(root / "nothing", folder / "broken");

    // "../data-2/x" resolves to a path whose text begins like the folder's, so comparing plain
    // prefixes would let it through. "missing/../out/x" reaches the outward link by way of a
    // folder that does not exist, and "broken" is a link whose target is missing, which a mere
    // test for existence would overlook.
    for (const auto& name : std::vector<std::string>{"", ".", "..", "../data-2/x", "/etc/passwd",
                                                     "out/x", "missing/../out/x", "broken",
                                                     "broken/x", std::string("a\0b", 3)}) {
        EXPECT_EQ(files::confine(folder, name), std::nullopt) << name;
    }
    // Two dots at the start of a longer name are harmless: "a/../..b" is simply the file "..b". An
    // absolute path is accepted as long as it lies inside the folder.
    EXPECT_EQ(files::confine(folder, "a/../..b"), folder / "..b");
    EXPECT_EQ(files::confine(folder, (folder / "x.db").string()), folder / "x.db");
}

/// What a mark recorded is read back by whoever takes the mark up, and an entry that a crash cut
/// short is not among it, nor what an earlier holder had recorded lost.
TEST(Files, AMarkTellsWhatItsWriteRecordedAndNoHalfEntry) {
    const kit::TemporaryFolder folder;
    const auto file = folder / "marks/Ann.mark";
    {
        files::Mark mark(file);
        mark.record(folder / "Ann.db");
        mark.record(folder / "Ann Lee_usage.json");
    }
    {
        // Opened without O_CREAT, so the mark's file must have outlived the object that wrote it.
        // The five bytes imitate an entry whose writing stopped before it was finished.
        const int torn = ::open(file.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(torn, 0);
        ASSERT_EQ(::write(torn, "/half", 5), 5);
        ::close(torn);
    }
    files::Mark again(file);
    // Recorded straight after the torn entry, and must not run together with it: the list read
    // back holds the two earlier paths and this one, in the order of recording.
    again.record(folder / "Ann_onboarded");
    EXPECT_THAT(again.recorded(),
                testing::ElementsAre(folder / "Ann.db", folder / "Ann Lee_usage.json",
                                     folder / "Ann_onboarded"));
}

TEST(Files, AnAppendKilledPartWayLeavesTheFileAsItWasAndItsDraftIsClearedAway) {
    const kit::TemporaryFolder folder;
    const auto log = folder / "log";
    kit::write_file(log, "start\n");
    // One mebibyte, large enough that a kill has a fair chance of landing in the middle of the
    // write.
    const std::string entry(1 << 20, 'x');
    std::mt19937 random(3);
    for (int kill = 0; kill < 12; ++kill) {
        const auto before = kit::read_file(log);
        const auto child = ::fork();
        if (child == 0) {
            std::ignore = files::append(log, entry);
            ::_exit(0);
        }
        // The fixed seed repeats the same delays, each under 30 milliseconds, so the kills fall at
        // different stages of the append. An append that finishes first is fine too, which is why
        // both lengths are accepted below.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30'000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const auto after = kit::read_file(log);
        EXPECT_TRUE(after == before || after == before + entry)
            << "the append left " << after.size() - before.size() << " bytes";
    }
    // By now every child has been waited for, so no draft has a living holder, and the log must be
    // the only entry left.
    files::remove_abandoned_drafts(folder.path());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

TEST(Files, OnlyDraftsThatNobodyHoldsAreClearedAway) {
    const kit::TemporaryFolder folder;
    // A draft's name is a dot, sixteen lower-case hexadecimal digits and ".tmp"; the search goes
    // into subfolders as well.
    const std::vector<std::string> abandoned{".0123456789abcdef.tmp",
                                             "deeper/.fedcba9876543210.tmp"};
    // Near misses, in order: capital digits, a letter beyond f, fifteen digits, no leading dot and
    // a further ending. The last has a proper draft's name and is spared only because it is
    // locked.
    const std::vector<std::string> others{
        ".0123456789ABCDEF.tmp", ".0123456789abcdeg.tmp",      ".0123456789abcde.tmp",
        "0123456789abcdef.tmp",  ".0123456789abcdef.tmp.json", "held/.00000000000000ff.tmp"};
    for (const auto& name : abandoned) kit::write_file(folder / name, "half");
    for (const auto& name : others) kit::write_file(folder / name, "kept");
    // A link with a draft's name is neither removed nor followed; its target is checked among the
    // files that stay.
    fs::create_symlink(folder / others.front(), folder / ".1111111111111111.tmp");
    // A writer holds its draft locked until it is renamed.
    const Descriptor writer(::open((folder / others.back()).c_str(), O_RDONLY | O_CLOEXEC));
    // Such a lock belongs to the open file and not to the process, so the sweep meets it even
    // though it runs in the same process.
    ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);

    EXPECT_EQ(files::remove_abandoned_drafts(folder.path()), abandoned.size());
    for (const auto& name : abandoned) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const auto& name : others) EXPECT_EQ(kit::read_file(folder / name), "kept") << name;
    EXPECT_TRUE(fs::is_symlink(folder / ".1111111111111111.tmp"));
    EXPECT_EQ(files::remove_abandoned_drafts(folder / "missing"), 0u);
}

}  // namespace
}  // namespace velmora
