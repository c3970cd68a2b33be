#include "engine/foundation/consent.hpp"

#include <gtest/gtest.h>

#include "support/layout.hpp"

namespace velmora::engine {
namespace {

TEST(Consent, AgreementRatifies) {
    for (const auto* reply :
         {"yes", "  EXACTLY  ", "That’s it", "Alright.", "No further changes",
          "No problem, proceed", "I wasn't sure, but yes", "It isn’t perfect — good enough",
          "not bad - that works", "Nothing to add. Test it!", "yes, though I do not love it"}) {
        EXPECT_TRUE(is_ratification(reply)) << reply;
    }
}

TEST(Consent, RefusalsAndLookalikesDoNot) {
    for (const auto* reply :
         {"", "incorrect", "unfair", "Yesterday I went out", "No, that's not right",
          "no. yes was a typo", "\"No\", but fair point", "I'm not sure that's right",
          "That isn’t correct", "I dont think that works", "I cannot confirm",
          "I would never say that is accurate", "not alright", "not a well-formed or fair rule"}) {
        EXPECT_FALSE(is_ratification(reply)) << reply;
    }
}

TEST(Consent, ALongReplyIsAnArgumentAndNoRatification) {
    EXPECT_TRUE(is_ratification("yes" + text::repeat(" word", 34)));
    EXPECT_FALSE(is_ratification("yes" + text::repeat(" word", 35)));
    EXPECT_TRUE(settles_premise("yes" + text::repeat(" word", 35)));
    EXPECT_FALSE(settles_premise("I don't" + text::repeat(" really", 100'000) + " confirm"));
}

TEST(Consent, SomeWordsCountOnlyAloneOrFirst) {
    EXPECT_TRUE(is_whole_answer(" Go! ", {"y", "go"}));
    EXPECT_FALSE(is_whole_answer("go back", {"y", "go"}));
    EXPECT_TRUE(opens_with_word("Sure, why not", {"add", "sure"}));
    EXPECT_FALSE(opens_with_word("address it", {"add", "sure"}));
    EXPECT_FALSE(opens_with_word("not sure", {"add", "sure"}));
}

}  // namespace
}  // namespace velmora::engine
