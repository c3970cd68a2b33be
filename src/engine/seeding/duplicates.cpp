/*
 * Compares a candidate's meaning with the ends already stored, by the cosine similarity of their
 * embedded texts. The caller fetches the entries once and passes them to each check, so it may add
 * to them in between.
 */
#include "engine/seeding/duplicates.hpp"

#include "engine/foundation/ranking.hpp"
#include "engine/seeding/snapshot.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::seeding {

// Candidates and stored ends must both be built this way to be comparable. Trimming removes the
// space left by an empty name or description.
std::string dedup_text(std::string_view name, std::string_view description) {
    return text::trim(fmt::format("{} {}", name, description));
}

std::vector<DedupEntry> e2_fetch_existing_for_dedup(const graph_store::KuzuDriver& driver) {
    std::vector<DedupEntry> entries;
    for (const auto* statement : {"MATCH (p:PersonalEnd) RETURN p.id, p.name, p.desc_text",
                                  "MATCH (p:Project) RETURN p.id, p.name, p.desc_text"}) {
        for (const auto& [id, name, description] : driver.query<ExistingNode>(statement)) {
            if (!id.empty()) entries.push_back({id, dedup_text(name, description)});
        }
    }
    return entries;
}

Result<DuplicateVerdict> e2_is_duplicate(std::string_view candidate_text,
                                         const std::vector<DedupEntry>& existing,
                                         double threshold) {
    // With nothing to compare, no text is embedded, so this case cannot fail.
    if (existing.empty()) return DuplicateVerdict{};
    const auto vector = embedding::encode(candidate_text);
    if (!vector) return vector.error();
    const auto ranked =
        rank_texts_by_cosine(*vector, lists::map(existing, &DedupEntry::text), {.top_k = 1});
    if (!ranked) return ranked.error();
    if (ranked->empty()) return DuplicateVerdict{};

    const auto [index, similarity] = ranked->front();
    // The threshold itself counts as a duplicate: at 0.82, a similarity of 0.82 names the entry,
    // while 0.81 gives only the number.
    if (similarity < threshold) return DuplicateVerdict{.similarity = similarity};
    return DuplicateVerdict{existing[index].id, similarity};
}

}  // namespace velmora::engine::seeding
