/*
 * Runs the real download script against a local server that has one file, `vocab.txt`, and counts
 * the requests. Each call of `fetch` writes a checksum list, passes it to the script with the
 * server's address and returns the exit status.
 */
#include <atomic>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "embedding/sentence_model.hpp"
#include "http/server.hpp"
#include "kit/process/process.hpp"
#include "kit/sandbox.hpp"
#include "support/crypto.hpp"

namespace velmora::embedding {
namespace {

class FetchModel : public testing::Test {
protected:
    /// The exit status.
    int fetch(std::string_view name, std::string_view expected_content) {
        const auto checksums = cache_ / "SHA256SUMS";
        // The checksum is taken from the expected content, not from what the server sends, so a
        // test provokes a mismatch by expecting something else.
        kit::write_file(checksums,
                        fmt::format("{}  {}\n", crypto::sha256_hex(expected_content), name));
        return kit::Process({kit::fixture("../scripts/fetch-model"),
                             {server_.url(), checksums},
                             {{"no_proxy", "127.0.0.1"}}})
            .wait_for_exit();
    }

    kit::TemporaryFolder cache_;
    kit::ScopedVariable cache_home_{"XDG_CACHE_HOME", cache_.path().string()};
    // Unset, so that the script and `model_directory` both use the cache folder above.
    kit::ScopedVariable own_folder_{"VELMORA_MODEL_DIR", std::nullopt};
    std::atomic<int> requests_ = 0;
    // Declared last and so destroyed first: its handler uses `requests_`.
    http::Server server_{[this](const http::Request& request) {
        ++requests_;
        if (request.path != "/vocab.txt") throw http::HttpError(404);
        return http::Response{.body = "words"};
    }};
};

TEST_F(FetchModel, DownloadsOnceToWhereTheProgramsLookAndRepairsDamage) {
    const auto file = model_directory() / "vocab.txt";
    EXPECT_EQ(fetch("vocab.txt", "words"), 0);
    EXPECT_EQ(fetch("vocab.txt", "words"), 0);
    // The second run found a file with the right checksum and asked for nothing.
    EXPECT_EQ(requests_, 1);

    kit::write_file(file, "wor");
    EXPECT_EQ(fetch("vocab.txt", "words"), 0);
    EXPECT_EQ(kit::read_file(file), "words");
}

TEST_F(FetchModel, KeepsNothingThatIsNotVerified) {
    // The server sends "words", which fails the checksum; the next file is answered with 404.
    // Neither may leave anything behind.
    EXPECT_EQ(fetch("vocab.txt", "other words"), 1);
    EXPECT_EQ(fetch("config.json", "{}"), 1);
    EXPECT_TRUE(std::filesystem::is_empty(model_directory()));
}

TEST_F(FetchModel, LeavesAFolderOfOnesOwnAlone) {
    const kit::ScopedVariable own("VELMORA_MODEL_DIR", cache_.path().string());
    EXPECT_EQ(fetch("vocab.txt", "words"), 0);
    EXPECT_EQ(requests_, 0);
}

}  // namespace
}  // namespace velmora::embedding
