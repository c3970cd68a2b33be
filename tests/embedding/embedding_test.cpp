/*
 * Tests the embedding functions with an unusable model, where texts are compared by their wording,
 * and with a recording model put in its place. The last test checks which texts the cache forgets.
 */
#include "embedding/embedding.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "embedding/cached_model.hpp"
#include "kit/sandbox.hpp"
#include "support/text.hpp"

namespace velmora::embedding {
namespace {

// Notes each text before it answers or throws. Every entry of the vector is the code of the first
// character, 97 for "a", so the text must not be empty.
struct RecordingModel final : Model {
    Vector encode(std::string_view text) const override {
        asked += text;
        if (text == "!") throw std::runtime_error("out of order");
        return Vector(DIMENSIONS, text.front());
    }

    mutable std::string asked;
};

TEST(Embedding, SaysOnceThatTheModelIsUnusableAndComparesByWording) {
    const kit::ScopedVariable folder("VELMORA_MODEL_DIR",
                                     kit::fixture("embedding/fixtures/tiny_model").string());
    const kit::ConsoleCapture console;
    load();
    load();
    EXPECT_EQ(text::lines(console.text()).size(), 1U);
    EXPECT_THAT(console.text(), testing::HasSubstr("scripts/fetch-model"));

    const auto promise = get_embedding("Keep my promises");
    EXPECT_EQ(promise.size(), DIMENSIONS);
    EXPECT_NEAR(norm(promise), 1.0, 1e-12);
    EXPECT_GT(cosine(promise, get_embedding("keeping a promise")), 0.3);
    EXPECT_LT(cosine(promise, get_embedding("Buy fresh vegetables")), 0.2);
}

TEST(Embedding, AnEmptyTextAndAFailureGiveTheZeroVector) {
    const kit::ConsoleCapture console;
    const auto before = exchange_model(std::make_shared<RecordingModel>());
    EXPECT_EQ(get_embedding(""), Vector(DIMENSIONS));
    EXPECT_EQ(get_embedding("!"), Vector(DIMENSIONS));
    EXPECT_FALSE(encode("!"));
    // Two calls failed on "!", yet one line is printed.
    EXPECT_EQ(console.text(), "[VECTOR ERROR]: out of order\n");
    // The model is shared by the whole process, so later tests need the earlier one back.
    exchange_model(before);
}

TEST(CachedModel, ForgetsTheTextThatWasUsedLongestAgo) {
    const auto model = std::make_shared<RecordingModel>();
    const CachedModel cached(model, 2);
    for (const char* text : {"a", "b", "a", "c", "a", "b"}) {
        EXPECT_EQ(cached.encode(text), Vector(DIMENSIONS, *text));
    }
    // With room for two, "c" pushes out "b", because "a" was used again since. The last "b" is
    // therefore asked anew and pushes out "c".
    EXPECT_EQ(model->asked, "abcb");
}

}  // namespace
}  // namespace velmora::embedding
