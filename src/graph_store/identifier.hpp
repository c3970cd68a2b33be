#pragma once

#include <string_view>

namespace velmora::graph_store {

/// The name of a table, relationship or property, to be written into a statement. Names cannot be
/// bound, so this is all that keeps them from changing one: a name that is not a plain identifier
/// throws `database::Error`.
std::string_view identifier(std::string_view name);

}  // namespace velmora::graph_store
