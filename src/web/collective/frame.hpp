#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"
#include "project_store/project_driver.hpp"
#include "project_store/projects.hpp"
#include "support/json.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

/// How every project route finds its project, the participants' graphs and the options it names.
/// A project's file key is the only name that reaches a path; a participant's graph is opened only
/// when it lies directly in the data directory and exists.
namespace velmora::web::collective {

/// The path of a project route.
struct ProjectPath {
    std::string name;
};
VELMORA_RECORD(ProjectPath, name)

/// An open project. The driver shares its file's one handle and lock with every other holder.
struct Project {
    project_store::ProjectDriver store;
    std::string id;
    /// The name of its file.
    std::string key;

    std::string results_url() const { return "/project/" + key + "/results"; }
    std::string setup_url() const { return "/project/" + key + "/setup"; }
};

/// Registers each option that the project does not have yet, all or none.
void register_options(const Project& project,
                      const std::vector<engine::assessment::Option>& options);

/// The letters, numerals, "-" and "_" of the name. Throws 400 "Invalid project name" when none is
/// left, and 400 when the key is too long for a file.
std::string safe_project_name(std::string_view name);

/// The project stored under the key: the record of that name, else the file's first. Throws 404
/// when there is no such file or it holds no project. Never creates a file.
Project load_project(std::string_view key);

/// Both of the above, for a name from a request's path.
Project open_project(std::string_view path_name);

/// A participant's name from a request, trimmed. Throws 400 when it holds a line break or another
/// control character, as other names do.
std::string participant_name_in(std::string_view field, std::string_view name);

/// The graph of the participant's stored path, when it lies in the data directory and exists.
std::optional<graph_store::KuzuDriver> open_participant_graph(
    const project_store::Participant& participant);

/// A registered participant whose graph is not assessed on this machine, and why, in words that
/// say what to do about it.
struct NotAssessed {
    std::string name;
    std::string why;
};
VELMORA_RECORD(NotAssessed, name, why)

struct CollectiveParticipants {
    std::vector<engine::assessment::Participant> found;
    std::vector<NotAssessed> not_assessed;
};

/// The graphs of the registered participants that exist on this machine, by name, each with its
/// sixteen ends, and the others. A graph counts for one person, whatever names reach it: it is
/// left out when a sealed artifact made from it is recorded, or when an earlier name holds it.
/// Throws 400 when nobody is registered or no graph is found. Takes no lock of the project's while
/// it opens and seeds the graphs.
CollectiveParticipants load_collective_participants(const Project& project);

/// The stored name of the registered option that `option_name` designates, ignoring case and
/// surrounding blanks. Throws 404 when there is none.
std::string match_project_option(const Project& project, std::string_view option_name);

/// The entries of an "options" list, trimmed, in order, nameless ones dropped; a description from
/// "desc", else "description". Fails for an element that is not a map, or a name or description
/// that is neither text nor null.
Result<std::vector<engine::assessment::Option>> option_entries(const Json& elements);

/// The same for a request's list. Throws 422 for an element that does not fit, and 400 when fewer
/// than `minimum` entries are left.
std::vector<engine::assessment::Option> read_options(const std::vector<Json>& elements,
                                                     std::size_t minimum);

}  // namespace velmora::web::collective
