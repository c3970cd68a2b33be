#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "embedding/embedding.hpp"

namespace velmora::embedding {

/// Remembers another model's vectors for the texts that were asked for most recently. It keeps a
/// text's digest, not the text, so every entry has the same size.
class CachedModel final : public Model {
public:
    CachedModel(std::shared_ptr<const Model> model, std::size_t capacity)
        : model_(std::move(model)), capacity_(capacity) {}

    Vector encode(std::string_view text) const override;

private:
    using Entries = std::list<std::pair<std::string, Vector>>;

    std::optional<Vector> recall(const std::string& digest) const;
    void remember(const std::string& digest, const Vector& vector) const;

    std::shared_ptr<const Model> model_;
    std::size_t capacity_;

    /// Not held while the model runs.
    mutable std::mutex mutex_;
    mutable Entries newest_first_;
    mutable std::unordered_map<std::string, Entries::iterator> by_digest_;
};

}  // namespace velmora::embedding
