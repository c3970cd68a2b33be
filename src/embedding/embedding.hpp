#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "support/result.hpp"

/// Sentence vectors, by which texts are compared for meaning. Thread-safe.
///
/// A process has one model, chosen before its first vector is made, and no stored vector is ever
/// read back, so the vectors that meet in a comparison are always of one kind.
namespace velmora::embedding {

inline constexpr std::size_t DIMENSIONS = 384;

/// `DIMENSIONS` numbers: of unit length, or all zero when there was nothing to embed.
using Vector = std::vector<double>;

/// Makes all-MiniLM-L6-v2 the process's model. Call it at start-up, before any vector is made; only
/// the first call acts. It is silent unless the model's files are missing or damaged: then one line
/// says so, and texts are compared by their wording alone, as they are when it is never called.
void load();

/// Recent texts are remembered, so asking again is cheap.
Result<Vector> encode(std::string_view text);

/// Never fails: an empty text gives the zero vector, and so does a failure, which is printed.
Vector get_embedding(std::string_view text);

/// The Euclidean length.
double norm(std::span<const double> vector);

/// Between -1 and 1; 0 when either vector is empty or zero. Otherwise, vectors of different sizes
/// throw `std::invalid_argument`.
double cosine(std::span<const double> a, std::span<const double> b);

/// What stands behind `encode`. It is called from any thread, and throws when it fails.
class Model {
public:
    virtual ~Model() = default;
    virtual Vector encode(std::string_view text) const = 0;
};

/// For tests: makes `model` the process's model and returns the one before.
std::shared_ptr<const Model> exchange_model(std::shared_ptr<const Model> model);

}  // namespace velmora::embedding
