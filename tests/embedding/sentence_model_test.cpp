/*
 * Checks the tokenizer and the sentence model against stored results for a tiny model, then
 * damages copies of that model's files one at a time. Each damaged copy must be refused with a
 * message that names its fault.
 */
#include "embedding/sentence_model.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/sandbox.hpp"
#include "support/text.hpp"

namespace velmora::embedding {
namespace {

using testing::DoubleNear;
using testing::HasSubstr;
using testing::Pointwise;

// One stored case: a text with the tokens and the vector that it should give.
struct Expected {
    std::string text;
    std::vector<Token> tokens;
    Vector vector;
};
VELMORA_RECORD(Expected, text, tokens, vector)

std::filesystem::path tiny_model() {
    return kit::fixture("embedding/fixtures/tiny_model");
}

TEST(SentenceModel, AgreesWithIndependentImplementations) {
    const WordPiece tokenizer(kit::read_file(tiny_model() / "vocab.txt"));
    const SentenceModel model(tiny_model());
    const auto cases = json::decode<std::vector<Expected>>(
        *json::parse(kit::read_file(kit::fixture("embedding/fixtures/expected.json"))));
    // With an empty list the loop below would pass without testing anything.
    ASSERT_FALSE(cases->empty());
    for (const auto& [text, tokens, vector] : *cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(tokenizer.tokenize(text, SentenceModel::MOST_TOKENS), tokens);
        // Each number may differ by 1e-5, since implementations round differently.
        EXPECT_THAT(model.encode(text), Pointwise(DoubleNear(1e-5), vector));
    }
}

TEST(SentenceModel, RefusesDamagedFiles) {
    using Damage = std::function<std::string(const std::string&)>;
    const auto replacing = [](std::string from, std::string to) -> Damage {
        return [=](const std::string& bytes) { return text::replace(bytes, from, to); };
    };
    // Swaps the last four bytes for `end`; an empty `end` shortens the file by four. Four 0xff
    // bytes read as a 32-bit real are not a number.
    const auto ending_in = [](std::string end) -> Damage {
        return [=](const std::string& bytes) { return bytes.substr(0, bytes.size() - 4) + end; };
    };
    // The edits inside the weights file's header keep its length, so the bytes after it stay where
    // they were and only the intended check can fail.
    const std::vector<std::tuple<std::string, Damage, std::string>> cases{
        {"model.safetensors", [](auto&) { return ""; }, "cut short"},
        {"model.safetensors", [](auto&) { return "<html>Not found</html>"; }, "cut short"},
        {"model.safetensors", ending_in(""), "outside the file"},
        {"model.safetensors", ending_in("\xff\xff\xff\xff"), "weights are damaged"},
        {"model.safetensors", replacing("{\"__meta", "[\"__meta"), "damaged header"},
        {"model.safetensors", replacing("\"F32\"", "\"I32\""), "32-bit reals"},
        {"model.safetensors", replacing("offsets\":[0,", "offsets\":[4,"), "wrong size"},
        {"config.json", replacing("layers\": 2", "layers\": 3"), "missing from the weights"},
        {"config.json", replacing("size\": 20", "size\": 24"), "wrong shape"},
        {"config.json", replacing("heads\": 3", "heads\": 0"), "not a BERT encoder"},
        {"config.json", ending_in(""), "config.json is damaged"},
        {"vocab.txt", replacing("[UNK]", "[unk]"), "lacks [UNK]"},
        {"vocab.txt", replacing("keep\n", "keep\nmore\n"), "does not match"},
    };
    for (const auto& [file, damage, complaint] : cases) {
        const kit::TemporaryFolder folder;
        // Each case starts from an undamaged copy, so faults do not add up.
        std::filesystem::copy(tiny_model(), folder.path());
        kit::write_file(folder / file, damage(kit::read_file(folder / file)));
        // Loading and encoding are tried together, so the complaint may come from either.
        const auto vector = attempt([&] { return SentenceModel(folder.path()).encode("keep"); });
        ASSERT_FALSE(vector) << complaint;
        EXPECT_THAT(vector.error().message, HasSubstr(complaint));
    }
}

}  // namespace
}  // namespace velmora::embedding
