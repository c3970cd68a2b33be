#pragma once

#include <string_view>

#include "database/database.hpp"

/// Writes that are safe to repeat, also from several threads at once.
///
/// What exists already is given `update`; without that argument it is given `create` again, and an
/// empty `update` leaves it alone. Table and property names must be plain identifiers, and no
/// property may be called "pk", "fid" or "tid". Whatever fails throws `database::Error`.
namespace velmora::graph_store {

using Properties = database::Parameters;

/// A node by table and id, as in `{"Project", leaf_id}`. It only views them.
struct NodeRef {
    std::string_view label;
    std::string_view id;
};

/// A property called "id" is ignored.
void upsert_node(const database::Database& graph, std::string_view label, std::string_view id,
                 const Properties& create);
void upsert_node(const database::Database& graph, std::string_view label, std::string_view id,
                 const Properties& create, const Properties& update);

/// False, with nothing written, when either node is missing.
bool upsert_rel(const database::Database& graph, NodeRef from, std::string_view type, NodeRef to,
                const Properties& create = {});
bool upsert_rel(const database::Database& graph, NodeRef from, std::string_view type, NodeRef to,
                const Properties& create, const Properties& update);

bool node_exists(const database::Database& graph, NodeRef node);

}  // namespace velmora::graph_store
