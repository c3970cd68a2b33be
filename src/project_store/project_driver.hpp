#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "database/database.hpp"

/// The shared state of a collective project, in a database of its own. No person's graph is ever
/// copied into it.
///
/// Every operation is atomic, safe on any thread, and throws `database::Error` when the database
/// fails. None checkpoints. Times are ISO-8601 texts in UTC, which sort in time order.
namespace velmora::project_store {

/// An open project database that has its schema. Cheap to copy; all drivers of one file share one
/// handle and one lock.
class ProjectDriver : public database::Database {
public:
    /// Creates the file and its folders when they are missing. The path may start with "~".
    explicit ProjectDriver(const std::filesystem::path& db_path);
    /// Nothing when there is no such file; never creates one.
    static std::optional<ProjectDriver> open_existing(const std::filesystem::path& db_path);

    void checkpoint() const { Database::checkpoint("project_store checkpoint"); }
    /// Only checkpoints, so that other holders are not disturbed.
    void close() const { checkpoint(); }

private:
    explicit ProjectDriver(Database opened) : Database(std::move(opened)) {}
};

/// Where projects are kept, one ".db" file each. Throws `ExpectedFailure`, which names the folder,
/// when a link stands in its place.
std::filesystem::path projects_directory();

/// The letters with their combining marks, numerals, "-" and "_" of a project's name, which may be
/// none. Names that have the same key share a file.
std::string project_file_key(std::string_view project_name);
/// The file of that key, which lies in the projects' folder whatever the name holds.
std::filesystem::path project_file(std::string_view project_name);

}  // namespace velmora::project_store
