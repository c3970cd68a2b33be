/*
 * Words the warning about what a Leaf holds together. `release_structural_note` reads the Leaf and
 * the cohesion of the whole graph, then `note_on` looks for the Leaf in the load-bearing projects
 * and the bridges. That search goes by name, with the id standing in for a missing name.
 */
#include "web/graph_editing/release_note.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/manifold/cohesion.hpp"
#include "graph_store/leaves.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"

namespace velmora::web::graph_editing {
namespace {

namespace manifold = engine::manifold;

// With five pairs, the first three are named and the other two go unmentioned.
constexpr std::size_t PAIRS_SHOWN = 3;

std::string note_on(const std::string& name, const manifold::BoughCohesion& cohesion) {
    const auto* load = lists::find(cohesion.load_bearing, name, &manifold::Load::project);
    const auto* bridge = lists::find(cohesion.bridges, name, &manifold::Bridge::project);
    // Bearing on one Bough joins nothing, so two are needed, and a bridge entry as well. The test
    // also guards the pointers used below.
    if (!load || load->boughs < 2 || !bridge) return "";

    const auto pairs =
        text::join(lists::first(bridge->pairs, PAIRS_SHOWN), ", ", [](const auto& pair) {
            return engine::end_labels(std::array{pair.first, pair.second},
                                      engine::LabelStyle::Title, "–");
        });
    // Compares addresses: `load` points into the list, whose first entry is taken as the heaviest.
    const bool bears_most = load == &cohesion.load_bearing.front();
    return fmt::format(
        "{}It is one of the things joining {}. Releasing it leaves those domains connected only by "
        "{} other project(s).",
        bears_most ? "This is the single most load-bearing project in your graph. " : "", pairs,
        cohesion.bridges.size() - 1);
}

}  // namespace

std::string release_structural_note(const graph_store::KuzuDriver& driver,
                                    std::string_view leaf_id) {
    // Only a database error becomes an empty note; other exceptions pass through.
    try {
        const auto leaf = graph_store::find_leaf(driver, leaf_id);
        const auto name = leaf ? leaf->name.value_or("") : "";
        const auto cohesion = manifold::compute_bough_cohesion(driver);
        return cohesion ? note_on(text::or_else(name, leaf_id), *cohesion) : "";
    } catch (const database::Error& error) {
        console::line("[RELEASE STRUCTURAL NOTE ERROR]: {}", error.what());
        return "";
    }
}

}  // namespace velmora::web::graph_editing
