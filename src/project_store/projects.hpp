#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "physics/hinders.hpp"
#include "project_store/project_driver.hpp"

/// The project, its participants and its options. Names are compared exactly, and registering a
/// name again changes nothing.
namespace velmora::project_store {

/// The id of the project of that name, new or existing.
std::string upsert_project(const ProjectDriver& store, std::string_view name,
                           std::string_view description = "");
std::optional<std::string> find_project_id(const ProjectDriver& store, std::string_view name);
/// A file normally holds a single project.
std::optional<std::string> first_project_id(const ProjectDriver& store);

/// A project record as it is stored; a null column stays null.
struct ProjectRecord {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> status;
    std::optional<std::string> created_at;
};

/// Every project record of the file, in the database's order.
std::vector<ProjectRecord> list_projects(const ProjectDriver& store);

/// The description is the project's situation brief; empty when there is none.
std::string get_project_description(const ProjectDriver& store, std::string_view project_id);
void set_project_description(const ProjectDriver& store, std::string_view project_id,
                             std::string_view description);

struct Participant {
    std::string id;
    std::string name;
    /// Their own graph; empty for someone known only through a sealed artifact.
    std::string db_path;
    std::string role;
    /// The `physics::ProjectPaths` of their sealed artifact; empty until they submit one.
    std::string furthers_json;
};

void upsert_participant(const ProjectDriver& store, std::string_view project_id,
                        std::string_view name, std::string_view db_path,
                        std::string_view role = "");
std::vector<Participant> load_participants(const ProjectDriver& store, std::string_view project_id);
/// In the database's order.
std::vector<std::string> participant_names(const ProjectDriver& store, std::string_view project_id);

/// Replaces an earlier summary. For a name that is not registered nothing happens.
void save_participant_furthers(const ProjectDriver& store, std::string_view project_id,
                               std::string_view participant_name,
                               const physics::ProjectPaths& furthers);

void upsert_option(const ProjectDriver& store, std::string_view project_id, std::string_view name,
                   std::string_view description = "");

}  // namespace velmora::project_store
