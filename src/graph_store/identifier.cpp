/*
 * Passes a name on unchanged when it is a plain ASCII identifier, and throws otherwise.
 */
#include "graph_store/identifier.hpp"

#include <fmt/format.h>

#include "database/error.hpp"
#include "support/regex.hpp"

namespace velmora::graph_store {

std::string_view identifier(std::string_view name) {
    static const Regex PLAIN("[A-Za-z_][A-Za-z0-9_]*");
    // The whole name must match, or "a b" would pass on its "a".
    if (PLAIN.match_whole(name)) return name;
    throw database::Error(fmt::format("'{}' is not a valid name in a graph.", name));
}

}  // namespace velmora::graph_store
