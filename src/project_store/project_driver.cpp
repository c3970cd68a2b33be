#include "project_store/project_driver.hpp"

#include "project_store/schema.hpp"
#include "settings/settings.hpp"

namespace velmora::project_store {

ProjectDriver::ProjectDriver(const std::filesystem::path& db_path)
    : Database(open(db_path, initialize_project_schema)) {}

std::optional<ProjectDriver> ProjectDriver::open_existing(const std::filesystem::path& db_path) {
    auto opened = Database::open_existing(db_path, initialize_project_schema);
    if (!opened) return std::nullopt;
    return ProjectDriver(std::move(*opened));
}

std::filesystem::path projects_directory() {
    return settings::data_directory() / "projects";
}

}  // namespace velmora::project_store
