#include "web/graph_editing/handlers.hpp"

#include "support/text.hpp"

namespace velmora::web::graph_editing {

std::string required_name(std::string_view name) {
    if (text::is_blank(name)) throw HttpError(400, "Name cannot be empty.");
    return text::trim(name);
}

HttpError no_such_leaf(std::string_view id) {
    return HttpError(404, fmt::format("Project not found: {}", id));
}

}  // namespace velmora::web::graph_editing
