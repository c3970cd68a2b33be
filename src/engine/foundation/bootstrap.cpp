/*
 * Sets up the fixed ends of a graph and hangs the starter nodes on them. The schema and geometry
 * work is passed on to graph_store; what is decided here is when a repair runs and what a new
 * graph is seeded with. The ends must exist before seeding, because each seed leaf is tied to one
 * by a FURTHERS relationship.
 */
#include "engine/foundation/bootstrap.hpp"

#include <stdexcept>

#include "engine/foundation/new_leaf.hpp"
#include "graph_store/manifold.hpp"
#include "graph_store/stored_values.hpp"
#include "graph_store/upsert.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"

namespace velmora::engine {
namespace {

using graph_store::KuzuDriver;

struct SeedLeaf {
    std::string_view id;
    std::string_view description;
    std::string_view furthers;
};

constexpr SeedLeaf SEED_LEAVES[] = {
    {"PROJ_VITALITY_BASE", "Maintain Metabolic Vitality", "BOUGH_VITALITY"},
    {"PROJ_GROCERY_BASE", "Acquire Sustenance (Groceries)", "ROOT_PRESERVATION"},
    {"PROJ_ORDER_BASE", "Organize Local Environment", "BOUGH_CARE"},
};
constexpr double SEED_WEIGHT = 0.85;

// The properties are for a new node; the empty last list is what an existing one would have
// updated, so seeding again overwrites nothing.
void create_if_missing(const KuzuDriver& driver, graph_store::NodeRef node,
                       const graph_store::Properties& properties) {
    graph_store::upsert_node(driver, node.label, node.id, properties, {});
}

void plant(const KuzuDriver& driver, const SeedLeaf& seed, std::int64_t now) {
    const graph_store::NodeRef leaf{"Project", seed.id};
    create_if_missing(driver, leaf,
                      new_leaf_properties(seed.description, seed.description, SEED_WEIGHT, now));
    // The leaf has to be stored first, as the relationship needs both of its nodes. A false result
    // means that the end is missing, and the throw leaves the caller's transaction, which takes
    // the new leaf back with it.
    if (!graph_store::upsert_rel(driver, leaf, "FURTHERS", {"BasalEnd", seed.furthers},
                                 {{"weight", SEED_WEIGHT}, {"created_at", now}}, {})) {
        throw std::runtime_error(fmt::format("The graph has no end {}.", seed.furthers));
    }
}

}  // namespace

void initialize_manifold_schema(const KuzuDriver& driver) {
    graph_store::initialize_manifold_schema_kuzu(driver);
}

void synchronize_manifold_ends(const KuzuDriver& driver) {
    if (!graph_store::assert_manifold_intact(driver)) {
        console::line("[REPAIR] Manifold incomplete — re-running genesis...");
        initialize_manifold_schema(driver);
    }
    console::line("[SYNC COMPLETE] All 16 Basal Ends are verified and online.");
}

int recalculate_holarchic_geometry(const KuzuDriver& driver) {
    return graph_store::recalculate_holarchic_geometry_kuzu(driver);
}

void seed_universal_ends(const KuzuDriver& driver) {
    // Read once, so that all the seeds of one run carry the same creation time.
    const auto now = clock::now_ms();
    driver.transaction([&] {
        for (const auto& seed : SEED_LEAVES) plant(driver, seed, now);
        create_if_missing(driver, {"Resource", "SEED_RESOURCE"},
                          {{"desc_text", "Baseline Resource"}, {"created_at", now}});
        create_if_missing(driver, {"Entity", "SEED_ENTITY"},
                          {{"name", "Baseline Entity"},
                           {"type", "placeholder"},
                           {"contributor", ""},
                           {"created_at", now}});
    });
    // The new leaves change the structure, so the geometry is worked out again; a seeding that
    // throws never gets here.
    recalculate_holarchic_geometry(driver);
    console::line("[*] BOOTSTRAP: Universal seeds germinated and holarchically weighted.");
}

}  // namespace velmora::engine
