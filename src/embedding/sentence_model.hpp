#pragma once

#include <cstddef>
#include <filesystem>

#include "embedding/embedding.hpp"
#include "embedding/encoder.hpp"
#include "embedding/word_piece.hpp"

namespace velmora::embedding {

/// all-MiniLM-L6-v2, or any model in its layout, run from its published files.
class SentenceModel final : public Model {
public:
    /// What lies beyond this in a text has no bearing on its vector.
    static constexpr std::size_t MOST_TOKENS = 256;

    /// Reads config.json, vocab.txt and model.safetensors. Throws `std::runtime_error` when one is
    /// missing or damaged, or they do not belong together.
    explicit SentenceModel(const std::filesystem::path& folder);

    Vector encode(std::string_view text) const override;

private:
    EncoderConfig config_;
    WordPiece tokenizer_;
    Encoder encoder_;
};

/// The folder that `VELMORA_MODEL_DIR` names, else the one that scripts/fetch-model fills.
std::filesystem::path model_directory();

}  // namespace velmora::embedding
