/*
 * Stores and fetches model-written digests as one graph node per kind, so that a new digest takes
 * the place of the last. The caller sees a failed query, an old digest and a blank one alike as
 * nothing.
 */
#include "engine/foundation/digests.hpp"

#include "graph_store/upsert.hpp"
#include "support/clock.hpp"
#include "support/text.hpp"

namespace velmora::engine {

Status write_digest(const graph_store::KuzuDriver& driver, Digest digest,
                    std::string_view content) {
    return attempt([&] {
        graph_store::upsert_node(driver, "PatternDigest", to_word(digest),
                                 {{"content", content}, {"updated_at", clock::now_ms()}});
    });
}

std::optional<std::string> read_digest(const graph_store::KuzuDriver& driver, Digest digest,
                                       std::int64_t max_age_ms) {
    const auto read = [&] {
        // A row without a time counts as written at 0, and so as too old for any ordinary limit.
        return driver.query_one<std::string>(
            "MATCH (p:PatternDigest {id: $id}) WHERE coalesce(p.updated_at, 0) >= $oldest "
            "RETURN p.content",
            {{"id", digest}, {"oldest", clock::now_ms() - max_age_ms}});
    };
    const auto content = attempt(read).value_or(std::nullopt);
    if (!content || text::is_blank(*content)) return std::nullopt;
    return text::trim(*content);
}

}  // namespace velmora::engine
