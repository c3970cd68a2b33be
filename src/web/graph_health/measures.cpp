/*
 * Takes the separate measurements of a graph that the health panel and the report show. Most
 * functions pass the driver to the engine or the graph store and turn a database error or a
 * missing result into an empty value, so callers may take them in any order. The only state kept
 * here between calls is a small cache of Fiedler partitions, shared by all requests and guarded by
 * its own mutex.
 */
#include "web/graph_health/measures.hpp"

#include <algorithm>
#include <list>
#include <mutex>

#include "engine/manifold/standing.hpp"
#include "graph_store/coverage.hpp"
#include "sessions/manager.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"

namespace velmora::web::graph_health {

double standing_incoherence(const KuzuDriver& driver, engine::Track track) {
    const auto score = track == engine::Track::Organization
                           ? engine::manifold::calculate_widerstreit(driver)
                           : engine::manifold::calculate_system_ie(driver);
    // 0.0 stands for a score that rounds to zero as well as for no score at all, so callers cannot
    // tell the two apart.
    return score ? numbers::round_to(*score, 4) : 0.0;
}

Json computed_strain(const KuzuDriver& driver, engine::Track track) {
    const auto strain = engine::manifold::calculate_pillar_strain(driver, track);
    return strain ? json::encode(*strain) : Json::object();
}

std::vector<PillarLoad> loaded_pillars(const KuzuDriver& driver) try {
    std::vector<PillarLoad> loaded;
    for (const auto& [id, load] : graph_store::get_pillar_loading(driver).loading) {
        if (load > 0) loaded.push_back({id, load});
    }
    // Stable, so that equal loads keep the order in which the store gave them: A 2, B 5, C 2
    // becomes B, A, C.
    std::ranges::stable_sort(loaded, std::ranges::greater{}, &PillarLoad::load);
    return loaded;
} catch (const database::Error&) {
    return {};
}

HindersSummary contributor_hinders(const KuzuDriver& driver) try {
    auto pairs = graph_store::contributor_hinders_pairs(driver);
    // A braced list is evaluated from left to right, so the sum is taken before the pairs are
    // moved away. Swapping the two members would sum an emptied list.
    return {static_cast<std::int64_t>(lists::sum(pairs, &HindersPair::cnt)), std::move(pairs)};
} catch (const database::Error&) {
    return {};
}

namespace {

/// The partition depends on nothing but the links, and working it out costs tens of milliseconds
/// on thousands of Leaves, while the panel and the report are read far more often than the Leaves
/// of a graph change. So the latest few are kept with the links that they were worked out from.
/// It is worked out outside the lock, so a request that finds its partition kept never waits.
class Partitions {
public:
    using Split = Result<physics::FiedlerResult, physics::NoSplit>;

    // Two requests that miss on the same links at once each work out the partition and each keep
    // an entry; the results are alike, and the spare one ages out.
    Split of(graph_store::LeafLinks links) {
        if (auto kept = find(links)) return *std::move(kept);
        auto split = physics::fiedler_partition(links.leaves, links.furthers, links.hinders);
        const std::scoped_lock lock(mutex_);
        // The split is copied because it is still to be returned. A NoSplit is kept too, so links
        // that cannot be split are not worked out again either.
        kept_.emplace_front(std::move(links), split);
        // Each call adds at most one entry, so dropping one is enough. `find` moves what it hits
        // to the front, so the ninth entry pushes out the one unused for longest.
        if (kept_.size() > KEPT) kept_.pop_back();
        return split;
    }

private:
    static constexpr std::size_t KEPT = 8;
    using Entry = std::pair<graph_store::LeafLinks, Split>;

    std::optional<Split> find(const graph_store::LeafLinks& links) {
        const std::scoped_lock lock(mutex_);
        const auto found =
            std::ranges::find_if(kept_, [&](const Entry& entry) { return entry.first == links; });
        if (found == kept_.end()) return std::nullopt;
        kept_.splice(kept_.begin(), kept_, found);
        // Copied while the lock is held: a reference could outlive its entry once another request
        // pushes it out.
        return kept_.front().second;
    }

    std::mutex mutex_;
    std::list<Entry> kept_;
};

}  // namespace

std::optional<physics::FiedlerResult> calculate_fiedler(const KuzuDriver& driver) try {
    // Keyed by the links and not by the graph, so no entry needs clearing when a graph changes:
    // its new links simply match nothing kept.
    static Partitions partitions;
    auto split = partitions.of(graph_store::read_leaf_links(driver));
    if (split) return *std::move(split);
    if (split.error().reason == physics::NoSplitReason::Unsettled)
        console::line("[FIEDLER]: {} The health reading shows no split.", split.error().message);
    return std::nullopt;
} catch (const database::Error&) {
    return std::nullopt;
}

std::optional<graph_store::GraphHealth> health_score(const KuzuDriver& driver,
                                                     std::string_view heading) try {
    return graph_store::compute_graph_health_score(driver);
} catch (const database::Error& error) {
    if (!heading.empty()) console::line("{}{}", heading, error.what());
    return std::nullopt;
}

std::optional<std::vector<PulseRow>> recent_pulses(const KuzuDriver& driver,
                                                   graph_store::PulseFilter filter,
                                                   std::int64_t limit,
                                                   std::string_view heading) try {
    return graph_store::read_pulses(driver, filter, limit);
} catch (const database::Error& error) {
    if (!heading.empty()) console::line("{}{}", heading, error.what());
    return std::nullopt;
}

Json stored_json(const std::optional<std::string>& text) {
    if (!text || text->empty()) return Json::object();
    auto parsed = json::parse(*text);
    return parsed ? std::move(*parsed) : Json::object();
}

Json stored_strain(const std::optional<std::string>& text) {
    auto strain = stored_json(text);
    // Text holding [1,2] passes `stored_json` as a list but ends here as an empty map, so callers
    // can go through keys without checking.
    return strain.is_object() ? strain : Json::object();
}

sessions::SettledVerdict settled_verdict_of(const sessions::SessionIdentity& session) {
    const auto live = sessions::session_manager().get(session.session_id);
    // A session that the manager does not hold gives an empty verdict, not an error.
    return live ? live->settled_verdict() : sessions::SettledVerdict{};
}

}  // namespace velmora::web::graph_health
