/*
 * Words the 404 for an unknown Leaf in one place.
 */
#include "web/graph_editing/handlers.hpp"

namespace velmora::web::graph_editing {

HttpError no_such_leaf(std::string_view id) {
    return HttpError(404, fmt::format("Project not found: {}", id));
}

}  // namespace velmora::web::graph_editing
