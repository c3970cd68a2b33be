#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "database/database.hpp"
#include "graph_store/people.hpp"
#include "graph_store/unfinished.hpp"
#include "project_store/projects.hpp"
#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/collective/handlers.hpp"
#include "web/collective/people.hpp"
#include "web/collective/routes.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web::collective {
namespace {

namespace fs = std::filesystem;
using project_store::ProjectDriver;

std::vector<fs::path> project_files() {
    std::error_code failed;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(project_store::projects_directory(), failed), end;
         !failed && it != end; it.increment(failed)) {
        const auto name = it->path().filename().string();
        if (it->path().extension() == ".db" && !name.starts_with('.')) files.push_back(it->path());
    }
    if (failed) return {};
    std::ranges::sort(files, {}, [](const fs::path& file) { return file.string(); });
    return files;
}

ProjectEntry entry_of(const ProjectDriver& store, const std::string& key,
                      const project_store::ProjectRecord& record) {
    if (!record.id || !record.name) throw std::runtime_error("a project record has no id or name");
    return {key,           *record.id,        *record.name,
            record.status, record.created_at, project_store::participant_names(store, *record.id)};
}

/// Those of one file; a file that fails keeps the entries listed before it failed.
void list_file(const fs::path& file, std::vector<ProjectEntry>& entries) {
    const auto key = file.stem().string();
    const auto listed = attempt([&] {
        const auto store = ProjectDriver::open_existing(file);
        if (!store) throw std::runtime_error("the file is gone");
        for (const auto& record : project_store::list_projects(*store)) {
            entries.push_back(entry_of(*store, key, record));
        }
    });
    if (!listed) console::line("[project/groups] {}: {}", key, listed.error().message);
}

/// A name from a client, as its text; a number is its digits.
std::string participant_name(const Json& element) {
    if (element.is_string()) return text::trim(element.get<std::string>());
    if (element.is_number()) return json::plain(element);
    throw HttpError(422, "Each participant must be a name.");
}

/// Where the individual track keeps a person's graph, which must be a file of the data directory
/// itself, so that no other project's or archived group's database is taken for one. A person of
/// this machine is also found by the name that they gave.
std::string participant_graph(const std::string& name) {
    const auto form = graph_name_of(name, {.field = "Participant name"});
    const auto file = graph_reached_by(name).value_or(form.database()).string();
    if (!names_a_graph(file)) {
        throw HttpError(400,
                        fmt::format("Participant '{}' does not name a graph of its own.", name));
    }
    return file;
}

HttpError one_person(std::string_view name, std::string_view other, const fs::path& graph) {
    return HttpError(400, fmt::format("'{}' and '{}' are one person: both name the graph {}. "
                                      "Give each person once.",
                                      other, name, graph.stem().string()));
}

/// A person is one graph, so two names of one graph would count them twice.
void refuse_second_name(const OrderedMap<std::string, std::string>& graphs, const std::string& name,
                        const std::string& file) {
    for (const auto& [other, graph] : graphs) {
        if (other != name && same_graph(graph, file)) {
            throw one_person(name, other, file);
        }
    }
}

}  // namespace

LocalGraphs list_local_graphs() {
    return {lists::map(personal_graph_names(), [](const std::string& graph) {
        return LocalGraph{graph, owner_of(graph)};
    })};
}

namespace {

/// A project's name passes the rule of every name, but for the names that the system keeps in the
/// data directory, since its file lies in a folder of its own; its file key is made from what that
/// rule makes of it.
struct ProjectNaming {
    std::string display_name;
    std::string key;
};

/// Project names are drawn in every list, so two that look alike would be taken for one.
void refuse_lookalike_project(const std::string& display_name) {
    std::vector<ProjectEntry> projects;
    for (const auto& file : project_files()) list_file(file, projects);
    const auto drawn = text::skeleton(display_name);
    for (const auto& project : projects) {
        if (project.name == display_name || text::skeleton(project.name) != drawn) continue;
        throw HttpError(409, fmt::format("'{}' is drawn like '{}', the name of a project here: "
                                         "choose a name that can be told apart from it.",
                                         display_name, project.name));
    }
}

ProjectNaming project_naming(std::string_view given) {
    const auto name = graph_name_of(given, {.field = "Project name",
                                            .when_empty = "Project name required",
                                            .beside_system_files = false});
    ProjectNaming naming{text::trim(given), safe_project_name(name.text())};
    refuse_lookalike_project(naming.display_name);
    return naming;
}

/// Two display names of one key would share the file, and only one of them would be reached.
void refuse_other_project(const ProjectDriver& store, std::string_view key,
                          std::string_view display_name) {
    for (const auto& record : project_store::list_projects(store)) {
        if (record.name.value_or("") != display_name) {
            throw HttpError(409,
                            fmt::format("Another project already uses the file key '{}'.", key));
        }
    }
}

/// A project file is marked from its creation until its project is in it, and removed by the next
/// start if a crash comes first.
constexpr const auto& NEW_PROJECTS = graph_store::NEW_PROJECTS;

/// One creation at a time, so that a file is never taken for new while another request fills it.
std::mutex& creations() {
    static std::mutex mutex;
    return mutex;
}

/// Nor may a name join a project in which its graph takes part under another name already.
void refuse_registered_graphs(const ProjectDriver& store, std::string_view project_id,
                              const OrderedMap<std::string, std::string>& graphs) {
    for (const auto& registered : project_store::load_participants(store, project_id)) {
        const auto graph = graph_of(registered);
        if (!graph) continue;
        for (const auto& [name, file] : graphs) {
            if (name != registered.name && same_graph(file, *graph)) {
                throw one_person(name, registered.name, file);
            }
        }
    }
}

/// The project's record and participants, all or none.
std::string record_project(const ProjectDriver& store, std::string_view key,
                           std::string_view display_name,
                           const OrderedMap<std::string, std::string>& graphs) {
    return store.transaction([&] {
        refuse_other_project(store, key, display_name);
        const auto id = project_store::upsert_project(store, display_name);
        refuse_registered_graphs(store, id, graphs);
        for (const auto& [name, graph] : graphs) {
            project_store::upsert_participant(store, id, name, graph);
        }
        return id;
    });
}

/// In a file of its own, which is there only with its project in it.
std::string create_project_file(const fs::path& file, std::string_view key,
                                std::string_view display_name,
                                const OrderedMap<std::string, std::string>& graphs) {
    auto claimed = NEW_PROJECTS.claim(key);
    if (!claimed) refuse_name_being_written(key);
    auto& mark = *claimed;
    mark.record(file);
    try {
        const ProjectDriver store(file);
        auto id = record_project(store, key, display_name, graphs);
        store.checkpoint();
        mark.clear();
        return id;
    } catch (const std::exception&) {
        std::ignore = attempt_aloud("[project/create] The unfinished project file stays: ", [&] {
            database::remove_database(file);
            mark.clear();
        });
        throw;
    }
}

}  // namespace

void finish_interrupted_writes() {
    NEW_PROJECTS.finish_earlier_abandoned([](const std::string& key) {
        database::remove_database(project_store::project_file(key));
        console::line("[STARTUP CLEANUP]: Removed the project file {}, whose creation a crash "
                      "interrupted.",
                      key);
    });
}

ProjectListing list_project_groups() {
    ProjectListing listing;
    for (const auto& file : project_files()) list_file(file, listing.projects);
    return listing;
}

ProjectStateAnswer get_project_state_endpoint(const ProjectName& path) {
    const auto& name = path.name;
    // The name is taken as it came, so it must stay one file name in the projects' folder.
    const bool one_segment = name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    if (one_segment) require_short_name("Project name", name);
    const auto store =
        one_segment
            ? ProjectDriver::open_existing(project_store::projects_directory() / (name + ".db"))
            : std::nullopt;
    if (!store) throw HttpError(404, fmt::format("Project not found: {}", name));
    auto id = project_store::find_project_id(*store, name);
    if (!id) id = project_store::first_project_id(*store);
    if (!id) throw HttpError(404, fmt::format("No project named '{}' in DB", name));
    ProjectStateAnswer answer;
    static_cast<project_store::ProjectState&>(answer) =
        project_store::get_project_state(*store, *id);
    answer.name = name;
    return answer;
}

CreatedProject create_project_endpoint(const CreateProjectRequest& req) {
    const auto [display_name, key] = project_naming(req.name);
    std::vector<std::string> names;
    OrderedMap<std::string, std::string> graphs;
    for (const auto& element : req.participants) {
        auto name = participant_name(element);
        if (name.empty()) continue;
        auto graph = participant_graph(name);
        refuse_second_name(graphs, name, graph);
        graphs.set(name, std::move(graph));
        names.push_back(std::move(name));
    }
    const std::lock_guard held(creations());
    const auto file = project_store::project_file(key);
    if (!fs::exists(file)) {
        return {create_project_file(file, key, display_name, graphs), key, display_name,
                std::move(names)};
    }
    const ProjectDriver store(file);
    auto project_id = record_project(store, key, display_name, graphs);
    store.checkpoint();
    return {std::move(project_id), key, display_name, std::move(names)};
}

RegisteredOptions register_project_options_endpoint(const ProjectName& path,
                                                    const RegisterProjectOptionsRequest& req) {
    const auto project = open_project(path.name);
    const auto options = read_options(req.options, 2);
    register_options(project, options);
    project.store.checkpoint();
    return {project.key, lists::map(options, &engine::assessment::Option::name)};
}

}  // namespace velmora::web::collective
