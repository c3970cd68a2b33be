#pragma once

#include "database/database.hpp"

namespace velmora::graph_store {

/// Creates the tables, columns and relationship pairs that the graph lacks; `get_driver` calls it.
void init_schema(const database::Database& graph);

}  // namespace velmora::graph_store
