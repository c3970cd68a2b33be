/*
 * Builds a brief of up to three sentences from two short lists: the ends that the maxim harms and
 * the ends that the person's aim lies near. Each list has a sentence of its own if it is not
 * empty, and a third relates the two when both have entries. Both sides are labelled in the same
 * style, because they are compared by label and not by id.
 */
#include "engine/counsel/topological_brief.hpp"

#include <vector>

#include <fmt/format.h>

#include "engine/foundation/end_labels.hpp"
#include "engine/manifold/proximity.hpp"
#include "support/lists.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

constexpr double HARMED_BELOW = -0.3;
constexpr std::size_t ENDS_NAMED = 3;

using Names = std::vector<std::string>;

// Scores of -0.9, -0.3, -0.5, -0.4 and -0.35 leave four harms, as -0.3 itself is not below the
// limit; sorted upwards and cut to three, they name the ends at -0.9, -0.5 and -0.4.
Names harmed_ends(const OrderedMap<std::string, double>& impact_report) {
    const auto harms =
        lists::filter(impact_report, [](const auto& entry) { return entry.second < HARMED_BELOW; });
    const auto worst_first = lists::sorted(harms, [](const auto& harm) { return harm.second; });
    return lists::map(lists::first(worst_first, ENDS_NAMED),
                      [](const auto& harm) { return end_label(harm.first, LabelStyle::Pillar); });
}

/// None when the aim cannot be placed: the brief does without.
Names sought_ends(std::string_view latent_end, const graph_store::ManifoldMap& fen_embeddings) {
    // Without an aim or embeddings there is nothing to rank, so the ranking is not tried.
    if (latent_end.empty() || fen_embeddings.empty()) return {};
    const auto ranking = attempt(
        [&] { return manifold::get_proximity_ranking(latent_end, fen_embeddings, ENDS_NAMED); });
    return lists::map(ranking.value_or({}),
                      [](const auto& near) { return end_label(near.end_id, LabelStyle::Pillar); });
}

// Both lists must have an entry, since front() on an empty vector is undefined. With A and B
// sought, and B and C harmed, the overlap is B and the last sentence names it. With only A sought,
// the first sentence sets A against B, the worst harm.
std::string relate(const Names& sought, const Names& harmed) {
    const auto overlap =
        lists::filter(sought, [&](const auto& name) { return lists::contains(harmed, name); });
    if (overlap.empty()) {
        return fmt::format(
            "A reformulation that serves {} without harming {} would be the viable path.",
            sought.front(), harmed.front());
    }
    return fmt::format("Notably, {} — which this person is reaching toward — is also what the "
                       "universalized maxim destroys.",
                       text::join(overlap, ", "));
}

}  // namespace

std::string build_topological_brief(std::string_view latent_end,
                                    const OrderedMap<std::string, double>& impact_report,
                                    const graph_store::ManifoldMap& fen_embeddings) {
    const auto harmed = harmed_ends(impact_report);
    const auto sought = sought_ends(latent_end, fen_embeddings);
    std::vector<std::string> sentences;
    if (!harmed.empty()) {
        sentences.push_back(fmt::format("The principle damages: {}.", text::join(harmed, ", ")));
    }
    if (!sought.empty()) {
        sentences.push_back(fmt::format("The person's underlying end gravitates toward: {}.",
                                        text::join(sought, ", ")));
    }
    // Guards the call to front() in relate.
    if (!harmed.empty() && !sought.empty()) sentences.push_back(relate(sought, harmed));
    return text::join(sentences, " ");
}

}  // namespace velmora::engine::counsel
