#pragma once

#include "graph_store/driver.hpp"

/// The life cycle of the sixteen ends in a graph. A graph that cannot be read or written throws
/// `database::Error`.
namespace velmora::engine {

/// Builds or refreshes the sixteen ends and their fixed relationships.
void initialize_manifold_schema(const graph_store::KuzuDriver& driver);

/// Restores the ends when one is missing, and says that all are there.
void synchronize_manifold_ends(const graph_store::KuzuDriver& driver);

/// Call it after any change of structure. Returns how many ends it wrote; it never throws.
int recalculate_holarchic_geometry(const graph_store::KuzuDriver& driver);

/// Gives a graph its three everyday Leaves, a resource and an entity. Those that exist stay as the
/// person left them. The ends must be there already: otherwise it throws and writes nothing.
void seed_universal_ends(const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine
