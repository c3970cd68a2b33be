/*
 * Makes damaged variants of seed inputs and hands them to a reader until a failure, a time limit
 * or a number of rounds stops it. `run` silences the program's console and passes control to
 * `try_inputs`, which tries the seeds themselves and then chooses between replaying one file,
 * searching for a set time and a short repeatable round. The last two draw their inputs from a
 * `Mutator`, and every input goes through `survives`, which turns an escaped exception or a failed
 * expectation into a stop.
 */
#include "fuzz/fuzz.hpp"

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include <gtest/gtest.h>

#include "support/console.hpp"
#include "support/environment.hpp"
#include "support/files.hpp"
#include "support/layout.hpp"
#include "support/numbers.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::fuzz {
namespace {

using namespace std::literals;
/// A test may have stopped the program's own clock.
using RealClock = std::chrono::steady_clock;

// 65536 bytes. `next()` cuts every input to this, and `long_run()` scales its longest runs by it.
constexpr std::size_t LARGEST_INPUT = 64 << 10;
constexpr auto SLOWEST_READ = 5s;

// clang-format off
constexpr auto FRAGMENTS = std::to_array<std::string_view>({
    "{", "}", "[", "]", "\"", "'", "\\", ":", ",", "=", "-", "--", "%", "%00", "%2F", "..", "##",
    "```", " ", "\t", "\r", "\n", "\r\n", "\0"sv, "\x1b[", "0", "9", "e", "ffffffffffffffff", "NaN",
    "\\u0000", "\\ud800", "\xff", "\xc3", "\xe2\x82", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\ufeff",
    "ß", "İ", "ﬃ", "中", "😀", "\u0301", "\u00a0", "\u0085", "\u2028",
});
// Replacements for a whole value. Several numbers sit at the edge of a type: 2147483648 is one
// more than a 32-bit int holds, and 18446744073709551615 is the largest unsigned 64-bit value. NaN
// and -Infinity are not JSON at all.
constexpr auto VALUES = std::to_array<std::string_view>({
    "null", "true", "false", "0", "1", "-1", "3", "0.5", "-0.0", "1e308", "1e-320", "2147483648",
    "9223372036854775807", "-9223372036854775808", "18446744073709551615", "1e19",
    "123456789012345678901234567890", "NaN", "-Infinity", "\"\"", "\" \"", "\"x\"", "\"1\"", "[]",
    "{}", "[null]", "[[]]", "[{}]", "[\"x\"]", "{\"\":null}",
});
// clang-format on

/// Where the JSON value that starts at `begin` ends, near enough.
std::size_t end_of_value(std::string_view text, std::size_t begin) {
    // In `{"a":[1,2],"b":3}` the value at 5 ends at 10: the comma at 7 is skipped because depth is
    // 1 there. The value at 15 ends at 16, where the closing brace takes depth to -1.
    int depth = 0;
    bool quoted = false;
    for (auto at = begin; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') quoted = !quoted;
        // Steps over the escaped character, so that `\"` does not end the string.
        if (quoted && c == '\\') ++at;
        if (quoted) continue;
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        if (depth < 0 || (depth == 0 && (c == ',' || c == '\n'))) return at;
    }
    return text.size();
}

// Produces an endless series of damaged inputs. The series depends only on the seeds and
// `entropy`, so equal arguments give equal inputs.
class Mutator {
public:
    Mutator(const std::vector<std::string>& seeds, unsigned entropy)
        : seeds_(seeds), random_(entropy) {}

    std::string next() {
        auto input = one_of(seeds_);
        // Half keep their syntax, or nothing behind the parser would be reached.
        const bool values_only = below(2) == 0 && text::contains(input, "\":");
        // One time in four there are 1 to 12 changes, otherwise 1 to 3, so most inputs stay close
        // to a seed and some stray far.
        for (auto changes = 1 + below(below(4) == 0 ? 12 : 3); changes > 0; --changes) {
            values_only ? replace_value(input) : damage(input);
        }
        return input.substr(0, LARGEST_INPUT);
    }

private:
    // `limit` must not be zero. Callers add one to a size that may be zero, and the seeds must not
    // be empty.
    std::size_t below(std::size_t limit) { return random_() % limit; }

    template <class Items>
    const typename Items::value_type& one_of(const Items& items) {
        return items[below(items.size())];
    }

    std::string piece_of(std::string_view text) {
        // May equal the size, which gives an empty piece. The cut falls on any byte, so it can
        // split a UTF-8 character.
        const auto begin = below(text.size() + 1);
        return std::string(text.substr(begin, 1 + below(40)));
    }

    void replace_value(std::string& input) {
        // A colon leads to a member's value and a bracket to an array's first element. In
        // `{"a":1,"b":2}` a search from 0 finds the colon at 4, the value ends at 6, and one byte
        // is replaced. With no opener after the random start, the input stays as it is.
        const auto opener = input.find_first_of(":[", below(input.size() + 1));
        if (opener == std::string::npos) return;
        input.replace(opener + 1, end_of_value(input, opener + 1) - opener - 1, one_of(VALUES));
    }

    /// For limits on depth and length, and for work that grows faster than the input.
    std::string long_run(std::string_view input) {
        const auto piece = below(2) == 0 ? piece_of(input) : std::string(one_of(FRAGMENTS));
        // Usually at most 149 copies. One time in thirty the limit follows the piece: 7 bytes
        // allow 65536 / 8 = 8192, so up to 8191 copies. The added one also avoids dividing by zero
        // when the piece is empty.
        const auto most = below(30) == 0 ? LARGEST_INPUT / (piece.size() + 1) : 150;
        return text::repeat(piece, static_cast<text::Width>(below(most)));
    }

    void damage(std::string& input) {
        // May be the end of the input, which every operation below accepts: there, erasing does
        // nothing and replacing appends.
        const auto at = below(input.size() + 1);
        switch (below(8)) {
            case 0: input.replace(at, 1, 1, static_cast<char>(below(256))); break;
            case 1: input.erase(at, 1 + below(20)); break;
            case 2: input.resize(at); break;
            case 3: input.insert(at, piece_of(one_of(seeds_))); break;
            case 4: input.insert(at, long_run(input)); break;
            case 5: replace_value(input); break;
            // Covers 6 and 7, so a fragment is inserted twice as often as any other change is
            // made.
            default: input.insert(at, one_of(FRAGMENTS));
        }
    }

    // Only referred to, so the seeds must outlive the mutator.
    const std::vector<std::string>& seeds_;
    std::mt19937 random_;
};

using Reader = std::function<void(const std::string&)>;

bool survives(const Reader& read, const std::string& input) {
    const auto outcome = attempt([&] { read(input); });
    EXPECT_TRUE(outcome) << outcome.error().message;
    // Asks about the whole test, so an expectation that failed inside `read` counts as well as an
    // exception.
    if (!testing::Test::HasFailure()) return true;
    ADD_FAILURE() << "The input began " << testing::PrintToString(input.substr(0, 1000));
    return false;
}

void search(const std::vector<std::string>& seeds, const Reader& read, double seconds) {
    const auto kept = testing::UnitTest::GetInstance()->current_test_info()->name() + ".input"s;
    const auto deadline = RealClock::now() + std::chrono::duration<double>(seconds);
    // Seeded differently for each search, which is why the input itself has to be kept on disk.
    Mutator mutator(seeds, std::random_device()());
    std::size_t rounds = 0;
    for (; RealClock::now() < deadline; ++rounds) {
        const auto input = mutator.next();
        // Removed first, since some file systems sync a file that is emptied and written again.
        std::filesystem::remove(kept);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // `read` starts and remains if the process crashes or hangs.
        std::ofstream(kept, std::ios::binary) << input;
        const auto start = RealClock::now();
        if (!survives(read, input)) return;
        // Measured only once `read` has returned. Like the return above, a failure here leaves the
        // function before the file is removed.
        ASSERT_TRUE(RealClock::now() - start < SLOWEST_READ) << kept << " is read very slowly";
    }
    std::filesystem::remove(kept);
    std::cout << rounds << " inputs\n";
}

/// How long `read` takes over the file that `FUZZ_INPUT` names.
void replay(const std::string& file, const Reader& read) {
    const auto start = RealClock::now();
    if (survives(read, files::read(file).value().value())) {
        const std::chrono::duration<double> took = RealClock::now() - start;
        std::cout << file << " took " << took.count() << " s\n";
    }
}

void try_inputs(const std::vector<std::string>& seeds, const Reader& read, int rounds) {
    for (const auto& seed : seeds) {
        if (!survives(read, seed)) return;
    }
    // Comes before `FUZZ_SECONDS`, so the file wins when both are set.
    if (const auto file = environment::get("FUZZ_INPUT")) return replay(*file, read);
    if (const auto seconds = environment::get("FUZZ_SECONDS")) {
        return search(seeds, read, numbers::parse_real(*seconds).value());
    }
    // The constant seed makes the suite try the same inputs on each run.
    Mutator mutator(seeds, 1);
    for (int round = 0; round < rounds; ++round) {
        if (!survives(read, mutator.next())) return;
    }
}

}  // namespace

void run(const std::vector<std::string>& seeds, const Reader& read, const RunOptions& options) {
    auto console_before = console::exchange_sink([](std::string_view) {});
    try_inputs(seeds, read, options.rounds_in_the_suite);
    console::exchange_sink(std::move(console_before));
}

}  // namespace velmora::fuzz
