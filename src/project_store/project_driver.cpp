#include "project_store/project_driver.hpp"

#include "project_store/schema.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace velmora::project_store {
namespace {

/// Whatever tables a project has can be used, even while others cannot be made.
template <class Open>
auto with_schema(Open open, const std::filesystem::path& file) {
    try {
        return open(file, initialize_project_schema);
    } catch (const IncompleteSchema&) {
        return open(file, {});
    }
}

}  // namespace

ProjectDriver::ProjectDriver(const std::filesystem::path& db_path)
    : Database(with_schema(&Database::open, db_path)) {}

std::optional<ProjectDriver> ProjectDriver::open_existing(const std::filesystem::path& db_path) {
    auto opened = with_schema(&Database::open_existing, db_path);
    if (!opened) return std::nullopt;
    return ProjectDriver(std::move(*opened));
}

std::filesystem::path projects_directory() {
    return files::not_a_link(settings::data_directory() / "projects");
}

std::string project_file_key(std::string_view project_name) {
    auto kept = text::decode(project_name);
    // A combining mark is drawn with its letter, so a key without it would be another name's.
    std::erase_if(kept, [](char32_t c) {
        return !text::is_word_character(c) && !text::is_combining_mark(c) && c != U'-';
    });
    return text::encode(kept);
}

std::filesystem::path project_file(std::string_view project_name) {
    return projects_directory() / (project_file_key(project_name) + ".db");
}

}  // namespace velmora::project_store
