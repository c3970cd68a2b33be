/*
 * Turns tested maxims and logged choices into one list of events, then counts in how many of them
 * a Bough or a pair of Boughs appears. `gather_events` maps ids to names, and drops what is not a
 * Bough and events that have none left. The counting relies on its names being distinct and
 * sorted, and ties in the ranking on its order of events.
 */
#include "web/conversation/tension_stats.hpp"

#include <cmath>
#include <set>

#include "engine/foundation/end_labels.hpp"
#include "engine/manifold/pulse.hpp"
#include "physics/ends.hpp"
#include "support/attempt_aloud.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::web::conversation {
namespace {

constexpr std::size_t CHOICE_WINDOW = 20;
constexpr std::size_t MIN_EVENTS = 3;
/// For a benefit as for a harm.
constexpr double MIN_IMPACT = 0.2;

using engine::manifold::TestedMaxim;

std::vector<TestedMaxim> recent_tests(const graph_store::KuzuDriver& driver) {
    const auto tests = attempt_aloud("[TENSION LOCUS]: Tests not read — ", [&] {
        return engine::manifold::recent_tested_maxims(driver);
    });
    return tests.value_or({});
}

/// None when the stored vector is not sixteen numbers.
std::vector<std::string> ends_touched(const TestedMaxim& test) {
    const auto impacts =
        json::decode<std::vector<double>>(json::parse(test.impact_vector).value_or(nullptr));
    std::vector<std::string> ids;
    if (!impacts || impacts->size() != physics::END_COUNT) return ids;
    for (std::size_t k = 0; k < physics::END_COUNT; ++k) {
        // The sign does not matter: -0.35 and 0.2 both count, 0.1 does not. Position k of the
        // vector belongs to position k of `MANIFOLD_ORDER`.
        if (std::abs((*impacts)[k]) >= MIN_IMPACT) ids.emplace_back(physics::MANIFOLD_ORDER[k]);
    }
    return ids;
}

std::vector<std::string> ends_touched(const Choice& choice) {
    const auto* chosen = choice.chosen_option();
    if (!chosen) return {};
    // A missing id becomes an empty text, left to the `is_bough` test in `gather_events`.
    return lists::map(chosen->boughs, [](const BoughTag& tag) { return tag.id.value_or(""); });
}

std::vector<TensionEvent> gather_events(const graph_store::KuzuDriver& driver,
                                        const DecideLog& log) {
    std::vector<TensionEvent> events;
    const auto add = [&](Channel channel, const auto& ids, std::string_view words) {
        // The set removes repeats and sorts, so that a pair has one key whichever Bough came
        // first.
        std::set<std::string> names;
        for (const auto& id : ids) {
            if (physics::is_bough(id)) names.insert(engine::end_label(id));
        }
        if (!names.empty()) events.push_back({channel, lists::map(names), text::trim(words)});
    };
    for (const auto& test : recent_tests(driver)) {
        add(Channel::Test, ends_touched(test), test.maxim_text);
    }
    for (const auto& choice : lists::last(log, CHOICE_WINDOW)) {
        add(Channel::Decide, ends_touched(choice), choice.situation);
    }
    return events;
}

template <class Key>
std::vector<Key> most_frequent(const OrderedMap<Key, int>& counts, std::size_t limit) {
    using Entry = std::pair<Key, int>;
    const auto ranked = lists::sorted(counts, &Entry::second, std::greater{});
    return lists::map(lists::first(ranked, limit), &Entry::first);
}

}  // namespace

std::optional<TensionStats> compute_tension_locus_stats(const graph_store::KuzuDriver& driver,
                                                        const DecideLog& log) {
    TensionStats stats{.events = gather_events(driver, log)};
    // Events without a Bough are gone by now and do not help to reach the minimum.
    if (stats.events.size() < MIN_EVENTS) return std::nullopt;

    for (const auto& event : stats.events) {
        // An event with Boughs A, B and C adds one to each, and one to A-B, A-C and B-C.
        for (auto first = event.boughs.begin(); first != event.boughs.end(); ++first) {
            ++stats.freq[*first];
            for (auto second = first + 1; second != event.boughs.end(); ++second) {
                ++stats.pair_freq[{*first, *second}];
            }
        }
    }
    stats.top_boughs = most_frequent(stats.freq, 4);
    // Cut to three first, then filtered: counts of 4, 2 and 1 leave two pairs, and a fourth pair
    // is out even if it recurs.
    stats.top_pairs = lists::filter(most_frequent(stats.pair_freq, 3), [&](const BoughPair& pair) {
        return stats.pair_freq.at(pair) >= 2;
    });
    return stats;
}

}  // namespace velmora::web::conversation
