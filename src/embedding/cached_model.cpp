/*
 * Answers from a least-recently-used cache and runs the wrapped model only on a miss; the map
 * points into the list, so both change under one lock.
 */
#include "embedding/cached_model.hpp"

#include "support/crypto.hpp"

namespace velmora::embedding {

Vector CachedModel::encode(std::string_view text) const {
    const auto digest = crypto::sha256_hex(text);
    if (auto known = recall(digest)) return std::move(*known);
    auto vector = model_->encode(text);
    remember(digest, vector);
    return vector;
}

std::optional<Vector> CachedModel::recall(const std::string& digest) const {
    const std::scoped_lock lock(mutex_);
    const auto found = by_digest_.find(digest);
    if (found == by_digest_.end()) return std::nullopt;
    // Moves the entry to the front without invalidating the map's iterator.
    newest_first_.splice(newest_first_.begin(), newest_first_, found->second);
    return found->second->second;
}

void CachedModel::remember(const std::string& digest, const Vector& vector) const {
    const std::scoped_lock lock(mutex_);
    // Another thread may have encoded the same text meanwhile.
    if (by_digest_.contains(digest)) return;
    newest_first_.emplace_front(digest, vector);
    by_digest_.emplace(digest, newest_first_.begin());
    if (newest_first_.size() > capacity_) {
        // Must precede `pop_back`, which destroys this key.
        by_digest_.erase(newest_first_.back().first);
        newest_first_.pop_back();
    }
}

}  // namespace velmora::embedding
