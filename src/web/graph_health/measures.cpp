#include "web/graph_health/measures.hpp"

#include <algorithm>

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
    std::ranges::stable_sort(loaded, std::ranges::greater{}, &PillarLoad::load);
    return loaded;
} catch (const database::Error&) {
    return {};
}

HindersSummary contributor_hinders(const KuzuDriver& driver) try {
    auto pairs = graph_store::contributor_hinders_pairs(driver);
    return {static_cast<std::int64_t>(lists::sum(pairs, &HindersPair::cnt)), std::move(pairs)};
} catch (const database::Error&) {
    return {};
}

std::optional<physics::FiedlerResult> calculate_fiedler(const KuzuDriver& driver) try {
    const auto links = graph_store::read_leaf_links(driver);
    return physics::fiedler_partition(links.leaves, links.furthers, links.hinders);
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
    return strain.is_object() ? strain : Json::object();
}

sessions::SettledVerdict settled_verdict_of(const sessions::SessionIdentity& session) {
    const auto live = sessions::session_manager().get(session.session_id);
    return live ? live->settled_verdict() : sessions::SettledVerdict{};
}

}  // namespace velmora::web::graph_health
