/*
 * Loads a small sentence model with one of its files damaged, and runs the tokenizer on damaged
 * text. Each round overwrites the same file in a temporary copy and tries to encode a sentence.
 * The loader may refuse with a runtime error, but a model that loads must give finite numbers.
 */
#include <cmath>
#include <cstring>
#include <fstream>

#include <gmock/gmock.h>

#include "embedding/sentence_model.hpp"
#include "fuzz/fuzz.hpp"
#include "kit/sandbox.hpp"

namespace velmora::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path MODEL = kit::fixture("embedding/fixtures/tiny_model");

/// Loads a copy of the model in which the file `name` is replaced.
class DamagedModel {
public:
    // `file_` is built from `folder_`, so `folder_` has to stay declared first.
    explicit DamagedModel(std::string_view name) : file_(folder_ / name) {
        fs::copy(MODEL, folder_.path());
    }

    void try_with(const std::string& content) const {
        fs::remove(file_);
        // The temporary stream is closed here, so the loader sees the complete file.
        std::ofstream(file_, std::ios::binary) << content;
        const auto vector = unless_refused([&] {
            return embedding::SentenceModel(folder_.path()).encode("Keeping promises, always.");
        });
        EXPECT_TRUE(!vector ||
                    std::ranges::all_of(*vector, [](auto x) { return std::isfinite(x); }));
    }

private:
    kit::TemporaryFolder folder_;
    fs::path file_;
};

void fuzz_file(std::string_view name) {
    const DamagedModel model(name);
    run({kit::read_file(MODEL / name)}, [&](const std::string& input) { model.try_with(input); });
}

TEST(Fuzz, ModelConfiguration) {
    fuzz_file("config.json");
}

TEST(Fuzz, ModelVocabulary) {
    fuzz_file("vocab.txt");
}

TEST(Fuzz, ModelWeights) {
    const auto whole = kit::read_file(MODEL / "model.safetensors");
    // The file starts with eight bytes that give the length of the JSON header; the weights follow
    // that header.
    std::uint64_t size = 0;
    std::memcpy(&size, whole.data(), sizeof size);
    const auto header = whole.substr(sizeof size, size);
    const auto weights = whole.substr(sizeof size + size);

    const DamagedModel model("model.safetensors");
    // Taken by value because a header is padded in place. An input that starts with a brace is
    // treated as a bare header, any other as a whole file.
    run({whole, header}, [&](std::string input) {
        if (!input.starts_with('{')) return model.try_with(input);
        // A header gets its new length and its alignment, so that what it says is looked at.
        input.append(sizeof size - input.size() % sizeof size, ' ');
        const std::uint64_t length = input.size();
        model.try_with(std::string(reinterpret_cast<const char*>(&length), sizeof length) + input +
                       weights);
    });
}

TEST(Fuzz, Tokenizer) {
    const embedding::WordPiece tokenizer(kit::read_file(MODEL / "vocab.txt"));
    run({"Keeping ÉVERY promise, 中文 [SEP] un-\u00adasked!"}, [&](const std::string& input) {
        // Between 2 and 65, and taken from the input, so a replay uses the same limit: 130 bytes
        // give 4.
        const auto limit = 2 + input.size() % 64;
        const auto tokens = tokenizer.tokenize(input, limit);
        EXPECT_LE(tokens.size(), limit);
        // Each token must be a valid index into the vocabulary.
        EXPECT_THAT(tokens, testing::Each(testing::AllOf(
                                testing::Ge(0), testing::Lt(static_cast<int>(tokenizer.size())))));
    });
}

}  // namespace
}  // namespace velmora::fuzz
