/*
 * Loads a model from one folder and turns text into a vector by passing the tokenizer's output to
 * the encoder. The members are built in the order of their declaration, so the configuration is
 * read before the encoder that depends on it, and a throw at any step leaves no half-built object.
 */
#include "embedding/sentence_model.hpp"

#include <algorithm>
#include <stdexcept>

#include "support/environment.hpp"
#include "support/files.hpp"

namespace velmora::embedding {
namespace {

std::string read_required(const std::filesystem::path& file) {
    auto content = files::read(file).value();
    if (!content) throw std::runtime_error(file.string() + " is missing");
    return std::move(*content);
}

EncoderConfig read_config(const std::filesystem::path& file) {
    // Text that does not parse is decoded as null, so one check covers bad syntax and bad fields.
    auto config = json::decode<EncoderConfig>(json::parse(read_required(file)).value_or(nullptr));
    if (!config) throw std::runtime_error(file.string() + " is damaged");
    return std::move(*config);
}

}  // namespace

SentenceModel::SentenceModel(const std::filesystem::path& folder)
    : config_(read_config(folder / "config.json")),
      tokenizer_(read_required(folder / "vocab.txt")),
      encoder_(config_, TensorFile(folder / "model.safetensors")) {
    // Tokens are line numbers below `size()`, so equal sizes keep them within the encoder's
    // vocabulary.
    if (tokenizer_.size() != config_.vocab_size) {
        throw std::runtime_error("the vocabulary does not match the weights");
    }
}

Vector SentenceModel::encode(std::string_view text) const {
    // A model with 512 positions gets 256 tokens, one with 128 gets 128.
    const auto limit = std::min(MOST_TOKENS, config_.max_position_embeddings);
    return encoder_.encode(tokenizer_.tokenize(text, limit));
}

std::filesystem::path model_directory() {
    if (const auto named = environment::get("VELMORA_MODEL_DIR")) return files::expand_home(*named);
    const std::filesystem::path cache =
        environment::get("XDG_CACHE_HOME").value_or(environment::home() / ".cache");
    return cache / "velmora" / "all-MiniLM-L6-v2";
}

}  // namespace velmora::embedding
