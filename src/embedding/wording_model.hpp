#pragma once

#include "embedding/embedding.hpp"

namespace velmora::embedding {

/// Stands in when the real model is not installed: a text's words and their letter triples are
/// hashed into the vector, the same on every machine. It knows spelling, not meaning.
class WordingModel final : public Model {
public:
    Vector encode(std::string_view text) const override;
};

}  // namespace velmora::embedding
