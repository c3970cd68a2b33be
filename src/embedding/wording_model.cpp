/*
 * Builds a vector from spelling alone. Runs of letters and digits, and the three-character slices
 * of each, are hashed to a signed coordinate, and the sum is scaled to unit length. No state is
 * kept between calls.
 */
#include "embedding/wording_model.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/text.hpp"

namespace velmora::embedding {
namespace {

constexpr double WORD_WEIGHT = 1.0;
constexpr double TRIGRAM_WEIGHT = 0.5;

/// FNV-1a, with the high half folded in because its low bits mix poorly.
std::uint64_t hash(std::u32string_view feature) {
    std::uint64_t state = 0xcbf29ce484222325;
    for (const char32_t c : feature) state = (state ^ c) * 0x100000001b3;
    return state ^ (state >> 32);
}

/// The sign lets collisions cancel, so that long texts do not all look alike.
void add_feature(Vector& vector, std::u32string_view feature, double weight) {
    const auto code = hash(feature);
    // The lowest bit picks the sign and the bits above it the coordinate: code 13 adds at 6 %
    // DIMENSIONS, code 12 subtracts there.
    vector[(code >> 1) % DIMENSIONS] += (code & 1) != 0 ? weight : -weight;
}

void add_word(Vector& vector, std::u32string_view word) {
    add_feature(vector, word, WORD_WEIGHT);
    // `cat` becomes `<cat>` and gives `<ca`, `cat` and `at>`, so beginnings and endings differ
    // from middles, and even a one-letter word has a triple.
    const auto marked = U"<" + std::u32string(word) + U">";
    for (std::size_t at = 0; at + 3 <= marked.size(); ++at) {
        add_feature(vector, std::u32string_view(marked).substr(at, 3), TRIGRAM_WEIGHT);
    }
}

}  // namespace

Vector WordingModel::encode(std::string_view text) const {
    Vector vector(DIMENSIONS);
    const auto characters = text::decode(text::lower(text));
    for (auto next = characters.begin(); next != characters.end();) {
        const auto word = std::find_if(next, characters.end(), text::is_alphanumeric);
        next = std::find_if_not(word, characters.end(), text::is_alphanumeric);
        if (word != next) add_word(vector, {word, next});
    }
    // A text without words leaves all zeros, which division would turn into NaN.
    if (const double length = norm(vector); length > 0.0) {
        for (double& value : vector) value /= length;
    }
    return vector;
}

}  // namespace velmora::embedding
