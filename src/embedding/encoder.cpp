/*
 * Runs a BERT encoder over a text's tokens and returns one vector of unit length. The constructor
 * checks the configuration and lays views over the weights in the tensor file, copying none of
 * them, so `file_` must live as long as the network. `encode` sums the embeddings of each token,
 * sends them through the layers in order and averages the outcome. Each token is a column all the
 * way through.
 */
#include "embedding/encoder.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>
#include <Eigen/Core>

namespace velmora::embedding {
namespace {

/// A column for each token.
using States = Eigen::MatrixXf;
/// The file stores row by row, so each of a tensor's rows is a column here.
using Table = Eigen::Map<const Eigen::MatrixXf>;
using Column = Eigen::Map<const Eigen::VectorXf>;

// With 4 inputs and 2 outputs the file holds 2 rows of 4 numbers, seen here as a 4×2 matrix. Its
// transpose takes a 4×n input to 2×n, and the bias is then added to each token's column.
struct Linear {
    Table weight;
    Column bias;

    States operator()(const States& input) const {
        States output = weight.transpose() * input;
        output.colwise() += bias;
        return output;
    }
};

// Normalises each token on its own: a column (1, 3) has mean 2, becomes (-1, 1) and has variance
// 1, before weight and bias apply. `epsilon` prevents a division by zero when all numbers of a
// column are equal.
struct LayerNorm {
    Column weight;
    Column bias;
    float epsilon;

    States operator()(States states) const {
        for (auto state : states.colwise()) {
            state.array() -= state.mean();
            const float variance = state.squaredNorm() / static_cast<float>(state.size());
            state = state.cwiseProduct(weight) / std::sqrt(variance + epsilon) + bias;
        }
        return states;
    }
};

// The exact form with the error function, not the tanh approximation, which would give slightly
// different vectors.
float gelu(float x) {
    return 0.5F * x * (1.0F + std::erf(x / std::numbers::sqrt2_v<float>));
}

void softmax_columns(Eigen::MatrixXf& scores) {
    for (auto column : scores.colwise()) {
        // Subtracting the largest score leaves the shares unchanged but keeps `exp` from
        // overflowing: 1000 and 1000 become 0 and 0, then 1 and 1, and finally 0.5 each.
        column = (column.array() - column.maxCoeff()).exp();
        column /= column.sum();
    }
}

struct Attention {
    Linear query;
    Linear key;
    Linear value;
    Linear output;
    Eigen::Index head_size;

    States operator()(const States& states) const {
        // Scaling the queries scales every score made from them; with a `head_size` of 4 they are
        // halved.
        const States queries = query(states) / std::sqrt(static_cast<float>(head_size));
        const States keys = key(states);
        const States values = value(states);
        States mixed(states.rows(), states.cols());
        // Each head works on its own band of `head_size` rows, so the row count must be a multiple
        // of it; `is_supported` sees to that.
        for (Eigen::Index row = 0; row < states.rows(); row += head_size) {
            // Row i of column j tells how much token j takes from token i. The softmax therefore
            // runs down the columns, so that what one token takes adds up to 1.
            Eigen::MatrixXf shares =
                keys.middleRows(row, head_size).transpose() * queries.middleRows(row, head_size);
            softmax_columns(shares);
            mixed.middleRows(row, head_size).noalias() = values.middleRows(row, head_size) * shares;
        }
        return output(mixed);
    }
};

struct Layer {
    Attention attention;
    LayerNorm attention_norm;
    Linear widen;
    Linear narrow;
    LayerNorm output_norm;

    // Each step's result is added to its input before the normalisation, the order that BERT's
    // weights are trained for. Only the attention mixes tokens; the widening and narrowing treat
    // each column alone.
    States operator()(const States& input) const {
        const States attended = attention_norm(input + attention(input));
        return output_norm(attended + narrow(widen(attended).unaryExpr(&gelu)));
    }
};

/// Finds the network's pieces under the names that the published file gives them.
struct WeightReader {
    const EncoderConfig& config;
    const TensorFile& file;

    Table table(const std::string& name, std::size_t rows, std::size_t columns) const {
        // The shape is asked for as the file has it, but the view swaps rows and columns: Eigen
        // stores by column, so each row of the file becomes a column without being moved.
        return {file.floats(name + ".weight", {rows, columns}).data(),
                static_cast<Eigen::Index>(columns), static_cast<Eigen::Index>(rows)};
    }

    Column column(const std::string& name, std::size_t size) const {
        return {file.floats(name, {size}).data(), static_cast<Eigen::Index>(size)};
    }

    Linear linear(const std::string& name, std::size_t inputs, std::size_t outputs) const {
        return {table(name, outputs, inputs), column(name + ".bias", outputs)};
    }

    LayerNorm layer_norm(const std::string& owner) const {
        return {column(owner + ".LayerNorm.weight", config.hidden_size),
                column(owner + ".LayerNorm.bias", config.hidden_size),
                static_cast<float>(config.layer_norm_eps)};
    }

    Attention attention(const std::string& name) const {
        const auto width = config.hidden_size;
        return {.query = linear(name + ".self.query", width, width),
                .key = linear(name + ".self.key", width, width),
                .value = linear(name + ".self.value", width, width),
                .output = linear(name + ".output.dense", width, width),
                .head_size = static_cast<Eigen::Index>(width / config.num_attention_heads)};
    }

    std::vector<Layer> layers() const {
        const auto width = config.hidden_size;
        std::vector<Layer> read;
        for (std::size_t index = 0; index < config.num_hidden_layers; ++index) {
            const auto name = fmt::format("encoder.layer.{}", index);
            read.push_back({
                .attention = attention(name + ".attention"),
                .attention_norm = layer_norm(name + ".attention.output"),
                .widen = linear(name + ".intermediate.dense", width, config.intermediate_size),
                .narrow = linear(name + ".output.dense", config.intermediate_size, width),
                .output_norm = layer_norm(name + ".output"),
            });
        }
        return read;
    }
};

bool is_supported(const EncoderConfig& config) {
    // The test for zero heads must precede the remainder, which would divide by zero. A width of
    // 384 passes with 12 heads, giving 32 rows each, and is refused with 10.
    return config.hidden_act == "gelu" && config.num_hidden_layers > 0 &&
           config.num_attention_heads > 0 && config.hidden_size % config.num_attention_heads == 0 &&
           config.max_position_embeddings >= 2;
}

}  // namespace

struct Encoder::Network {
    Table words;
    Table positions;
    Table segments;
    LayerNorm input_norm;
    std::vector<Layer> layers;
};

Encoder::Encoder(const EncoderConfig& config, TensorFile file) : file_(std::move(file)) {
    if (!is_supported(config))
        throw std::runtime_error("the configuration is not a BERT encoder's");
    // Reads from `file_`, not from the parameter, which has been moved from.
    const WeightReader read{config, file_};
    const auto width = config.hidden_size;
    network_ = std::make_unique<Network>(Network{
        .words = read.table("embeddings.word_embeddings", config.vocab_size, width),
        .positions =
            read.table("embeddings.position_embeddings", config.max_position_embeddings, width),
        .segments = read.table("embeddings.token_type_embeddings", config.type_vocab_size, width),
        .input_norm = read.layer_norm("embeddings"),
        .layers = read.layers(),
    });
}

// Defined here because `unique_ptr` needs the complete `Network` to destroy it.
Encoder::~Encoder() = default;

Vector Encoder::encode(std::span<const Token> tokens) const {
    const auto& network = *network_;
    // The caller must pass no more tokens than there are positions, each of them below
    // `vocab_size`.
    States states = network.positions.leftCols(std::ssize(tokens));
    for (Eigen::Index at = 0; const Token token : tokens) {
        // All tokens belong to the first segment, as there is just one text.
        states.col(at++) += network.words.col(token) + network.segments.col(0);
    }
    states = network.input_norm(std::move(states));
    for (const auto& layer : network.layers) states = layer(states);

    Eigen::VectorXd pooled = states.cast<double>().rowwise().mean();
    // A mean of (3, 4) has length 5 and becomes (0.6, 0.8). A zero mean turns into NaN, which the
    // next check catches together with weights that are not finite.
    pooled /= pooled.norm();
    if (!pooled.allFinite()) throw std::runtime_error("the model's weights are damaged");
    return {pooled.begin(), pooled.end()};
}

}  // namespace velmora::embedding
