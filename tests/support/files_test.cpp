#include "support/files.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(Files, AreWrittenForTheirOwnerOnly) {
    const kit::TemporaryFolder folder;
    ASSERT_TRUE(files::write_atomically(folder / "new/key", "secret"));
    EXPECT_EQ(kit::read_file(folder / "new/key"), "secret");
    EXPECT_EQ(fs::status(folder / "new").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / "new/key").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Files, AFailureIsReportedAndLeavesNothingBehind) {
    const kit::TemporaryFolder folder;
    kit::write_file(folder / "taken/file", "kept");
    EXPECT_FALSE(files::write_atomically(folder / "taken", "x"));
    EXPECT_FALSE(files::write_atomically(folder / std::string_view("taken/file\0.json", 16), "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
    EXPECT_EQ(kit::read_file(folder / "taken/file"), "kept");

    EXPECT_FALSE(files::read(folder / "taken"));
    EXPECT_EQ(*files::read(folder / "missing"), std::nullopt);
}

TEST(Files, UpdatesFromThreadsAndProcessesAreAllKept) {
    const kit::TemporaryFolder folder;
    const auto add_twenty = [&] {
        for (int i = 0; i < 20; ++i) {
            files::update(folder / "tally", [](const auto& tally) {
                return tally.value_or("") + "|";
            }).or_throw();
        }
    };
    const auto child = ::fork();
    if (child == 0) {
        add_twenty();
        ::_exit(0);
    }
    std::array threads{std::thread(add_twenty), std::thread(add_twenty)};
    for (auto& thread : threads) thread.join();
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(kit::read_file(folder / "tally").size(), 60u);
}

TEST(Files, ANameCannotLeaveItsFolder) {
    const kit::TemporaryFolder root;
    const auto folder = root / "data";
    fs::create_directories(folder);
    fs::create_directory_symlink(root.path(), folder / "out");
    fs::create_symlink(root / "nothing", folder / "broken");

    for (const auto& name : std::vector<std::string>{"", ".", "..", "../data-2/x", "/etc/passwd",
                                                     "out/x", "missing/../out/x", "broken",
                                                     "broken/x", std::string("a\0b", 3)}) {
        EXPECT_EQ(files::confine(folder, name), std::nullopt) << name;
    }
    EXPECT_EQ(files::confine(folder, "a/../..b"), folder / "..b");
    EXPECT_EQ(files::confine(folder, (folder / "x.db").string()), folder / "x.db");
}

}  // namespace
}  // namespace velmora
