#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "embedding/embedding.hpp"
#include "embedding/tensor_file.hpp"
#include "embedding/word_piece.hpp"
#include "support/record.hpp"

namespace velmora::embedding {

/// What the encoder needs of a model's config.json.
struct EncoderConfig {
    std::size_t vocab_size = 0;
    std::size_t hidden_size = 0;
    std::size_t intermediate_size = 0;
    std::size_t num_hidden_layers = 0;
    std::size_t num_attention_heads = 0;
    std::size_t max_position_embeddings = 0;
    std::size_t type_vocab_size = 2;
    std::string hidden_act = "gelu";
    double layer_norm_eps = 1e-12;
};
VELMORA_RECORD(EncoderConfig, vocab_size, hidden_size, intermediate_size, num_hidden_layers,
               num_attention_heads, max_position_embeddings, type_vocab_size, hidden_act,
               layer_norm_eps)

/// BERT's forward pass, on the caller's thread. Any number of threads may share one.
class Encoder {
public:
    /// Throws `std::runtime_error` unless the file has every tensor that `config` calls for.
    Encoder(const EncoderConfig& config, TensorFile file);
    ~Encoder();

    /// The mean of the tokens' final states, at unit length. The tokens must lie within the
    /// configuration's vocabulary and positions. Throws when the weights give no finite vector.
    Vector encode(std::span<const Token> tokens) const;

private:
    struct Network;

    TensorFile file_;
    /// Views `file_`.
    std::unique_ptr<const Network> network_;
};

}  // namespace velmora::embedding
