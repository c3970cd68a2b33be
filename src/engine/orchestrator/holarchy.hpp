#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "embedding/embedding.hpp"
#include "engine/manifold/proximity.hpp"
#include "graph_store/driver.hpp"
#include "physics/impact.hpp"
#include "support/result.hpp"
#include "support/words.hpp"

/// The writes by which a tested maxim changes a graph. Each is all or nothing.
namespace velmora::engine::orchestrator {

/// Shifts the weight of each rated end by a tenth of its impact, and lists the shifts on the
/// console. A failure is printed too.
Status apply_teleological_impact(const graph_store::KuzuDriver& driver,
                                 const physics::ImpactList& impact_list);

/// The tables whose nodes can hang under an end.
enum class HolonTable { Project, Entity };
VELMORA_WORDS(HolonTable, {HolonTable::Project, "Project"}, {HolonTable::Entity, "Entity"})

struct Tension {
    std::string id;
    double delta = 0.0;
};

struct Holon {
    /// Also its identity: a node that has this description already is only wired.
    std::string description;
    embedding::Vector vector;
    /// An end or a Branch, by id or description, and the weight of the link to it.
    manifold::Proximity parent;
    HolonTable table = HolonTable::Project;
    /// The ends that a Project strains.
    std::vector<Tension> tension_nodes;
};

/// Hangs a new end under its parent, weighted by its distance from the core. A failure, such as a
/// missing parent, is printed too.
Status commit_to_holarchy(const graph_store::KuzuDriver& driver, const Holon& holon);

/// Takes in a rule that the rights test has cleared: its impacts, and a Leaf under the nearest end.
/// The caller announces success and failure.
Status commit_cleared_rule(const graph_store::KuzuDriver& driver,
                           const manifold::ManifoldMap& fen_embeddings, std::string_view rule,
                           const physics::ImpactList& impact_list);

/// Puts every end back into its axiomatic state, for good, and returns how many there were. Only on
/// the person's express word. Throws `database::Error`.
std::int64_t execute_epistemic_rewrite(const graph_store::KuzuDriver& driver,
                                       std::string_view intent_summary);

}  // namespace velmora::engine::orchestrator
