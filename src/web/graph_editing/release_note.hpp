#pragma once

#include <string>
#include <string_view>

#include "graph_store/driver.hpp"

namespace velmora::web::graph_editing {

/// Warns, before a Leaf is released, that it holds Boughs together. Empty when it does not, and
/// when the graph cannot be read, which is printed.
std::string release_structural_note(const graph_store::KuzuDriver& driver,
                                    std::string_view leaf_id);

}  // namespace velmora::web::graph_editing
