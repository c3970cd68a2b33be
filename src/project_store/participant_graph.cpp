/*
 * Expands a leading "~" in a stored path before confining it, so that the check judges the
 * expanded path.
 */
#include "project_store/participant_graph.hpp"

#include "settings/settings.hpp"
#include "support/files.hpp"

namespace velmora::project_store {

std::optional<std::filesystem::path> participant_graph_file(std::string_view db_path) {
    return files::confine(settings::data_directory(), files::expand_home(db_path).string());
}

}  // namespace velmora::project_store
