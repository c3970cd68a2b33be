/*
 * Tests console tags, time, interruption, encoding and node ids, mostly by comparing results with
 * fixed strings. The tests share no state of their own. The clock test starts from the fake
 * clock's fixed instant, and the interrupt test needs a second thread because the sleep blocks the
 * one that runs it.
 */
#include <thread>

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "support/clock.hpp"
#include "support/console_tags.hpp"
#include "support/crypto.hpp"
#include "support/ids.hpp"
#include "support/interrupt.hpp"

namespace velmora {
namespace {

using testing::MatchesRegex;

TEST(ConsoleTags, AHeadIsDeclaredAStepOrNoTagAtAll) {
    const struct {
        std::string_view format;
        bool declared;
    } CASES[] = {
        {"[ROUTING]: {} -> {}", true},
        {"\n  -> [OK] Manifold Calibrated: {}", true},
        {"[{} ERROR]: {} failed — {}", true},
        {"[OPENAI ERROR]: 500", true},
        {"[assess-all] [{}/{}] Assessing {}...", true},
        {"[{}/{}] of the way", true},
        {"No tag, {}", true},
        {"[DECISION]: {}", false},
        {"[Rent ERROR]: {}", false},
        {"[NEW TAG]: {}", false},
    };
    for (const auto& [format, declared] : CASES) {
        EXPECT_EQ(console::is_declared_head(format), declared) << format;
    }
    // The check must also work in a constant expression, so a format can be verified while
    // compiling.
    static_assert(console::is_declared_head("[TIMER]: {}"));
}

TEST(Clock, ReadsAndWritesIsoTimes) {
    const auto time = clock::from_ms(kit::FakeClock::START_MS);
    EXPECT_EQ(clock::iso_utc(time), "2025-03-07T14:05:09+00:00");
    EXPECT_EQ(clock::format_utc(time, "%A, %B %d"), "Friday, March 07");
    // 09:05:09.25 at five hours behind UTC is 14:05:09.25, and a fraction is written with six
    // digits.
    EXPECT_EQ(clock::iso_utc(clock::parse_iso("2025-03-07T09:05:09.25-05:00").value()),
              "2025-03-07T14:05:09.250000+00:00");
    EXPECT_EQ(clock::parse_iso(clock::iso_local(time)), time);
    EXPECT_FALSE(clock::parse_iso("2025-02-30"));
    // A time beyond the calendar's four-digit years is held at 9999 instead of overflowing.
    EXPECT_EQ(clock::format_utc(clock::from_ms(INT64_MAX), "%Y"), "9999");
}

TEST(Interrupt, EndsOneSleepAndPassesEveryGuard) {
    // The request may land before or during the sleep, and must end it in both cases.
    const std::jthread keyboard(interrupt::request);
    const auto sleep_long = [] { clock::sleep_for(clock::Seconds(600)); };
    EXPECT_THROW((void)attempt(sleep_long), Interrupted);
    // The first sleep used up the request, so a later one runs to its end.
    EXPECT_NO_THROW(clock::sleep_for(clock::Seconds(0.001)));
}

TEST(Crypto, MatchesPublishedVectors) {
    EXPECT_EQ(crypto::sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    for (const auto& [bytes, encoded] : {std::pair{"f", "Zg=="},
                                         {"fooba", "Zm9vYmE="},
                                         {"foobar", "Zm9vYmFy"},
                                         {"\xfb\xff", "-_8="}}) {
        EXPECT_EQ(crypto::base64url_encode(bytes), encoded);
        EXPECT_EQ(crypto::base64url_decode(encoded), bytes);
    }
    // The plus sign belongs to the standard alphabet, not the URL one, so decoding refuses the
    // text.
    EXPECT_FALSE(crypto::base64url_decode("Zm9v+mFy"));
    EXPECT_THAT(crypto::uuid4(), MatchesRegex("[0-9a-f]{8}-.{4}-4.{3}-[89ab].{3}-.{12}"));
}

TEST(NodeIds, OnlyEmptyValuesAndPlaceholdersAreReplaced) {
    for (const auto& invalid : Json{nullptr, "", "  ", "None", "null", 0, false}) {
        EXPECT_THAT(sanitize_node_id(invalid), MatchesRegex("NODE_[0-9a-f]{12}")) << invalid;
    }
    // Blanks are trimmed before the comparison, which is case-sensitive: "null" is a placeholder,
    // "NULL" an id.
    EXPECT_EQ(sanitize_node_id(" NULL "), "NULL");
    EXPECT_EQ(sanitize_node_id(true), "True");
}

}  // namespace
}  // namespace velmora
