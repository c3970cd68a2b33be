/*
 * Checks the similarity ratio, twice the matched code points over both lengths, and that swapping
 * the arguments can change it.
 */
#include "support/similarity.hpp"

#include <gtest/gtest.h>

#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::text {
namespace {

TEST(Similarity, TakesTheEarliestLongestBlockOfCodePoints) {
    EXPECT_EQ(similarity("tide", "diet"), 0.25);
    EXPECT_EQ(similarity("diet", "tide"), 0.5);
    EXPECT_EQ(similarity("naïve café", "naive cafe"), 0.8);
    EXPECT_EQ(similarity("", ""), 1.0);
}

TEST(Similarity, CommonCharactersOfALongTextOnlyExtendABlock) {
    const auto long_text = repeat("one ought to keep a promise when it is easy ", 5);
    EXPECT_EQ(similarity(long_text, long_text), 1.0);
    // Both texts have 220 characters and the block that matches is the 39 before the first "easy",
    // giving 2 * 39 / 440.
    EXPECT_EQ(similarity(replace(long_text, "easy", "hard"), long_text), 39.0 / 220);
}

}  // namespace
}  // namespace velmora::text
