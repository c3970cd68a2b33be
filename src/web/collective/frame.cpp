#include "web/collective/frame.hpp"

#include <algorithm>
#include <filesystem>

#include "graph_store/manifold.hpp"
#include "project_store/participant_graph.hpp"
#include "project_store/project_state.hpp"
#include "project_store/projects.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "web/core/access/request.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web::collective {
namespace {

namespace fs = std::filesystem;
using engine::assessment::Option;
using engine::assessment::Participant;

/// A description or a name: text, or nothing.
Result<std::string> text_field(const Json& element, std::string_view key) {
    const auto field = json::field(element, key);
    if (!field.given()) return std::string();
    if (!field.value().is_string()) {
        return Failure{fmt::format("an option's \"{}\" must be text", key)};
    }
    return text::trim(field.value().get<std::string>());
}

Result<Option> option_entry(const Json& element) {
    if (!element.is_object()) return Failure{"each option must be a map"};
    auto name = text_field(element, "name");
    if (!name) return name.error();
    auto desc = text_field(element, "desc");
    if (!desc) return desc.error();
    if (desc->empty()) desc = text_field(element, "description");
    if (!desc) return desc.error();
    return Option{std::move(*name), std::move(*desc)};
}

std::string too_few_options(std::size_t minimum) {
    return minimum == 1 ? "At least one option required." : "At least two options required.";
}

}  // namespace

std::string participant_name_in(std::string_view field, std::string_view name) {
    auto trimmed = text::trim(name);
    require_printable(field, trimmed);
    return trimmed;
}

std::optional<KuzuDriver> open_participant_graph(const project_store::Participant& participant) {
    const auto file = project_store::participant_graph_file(participant.db_path);
    if (participant.db_path.empty() || !file || !fs::exists(*file)) return std::nullopt;
    return get_existing_driver(*file);
}

std::string safe_project_name(std::string_view name) {
    auto key = project_store::project_file_key(text::trim(name));
    if (key.empty()) throw HttpError(400, "Invalid project name");
    require_short_name("Project name", key);
    return key;
}

Project load_project(std::string_view key) {
    auto store = project_store::ProjectDriver::open_existing(project_store::project_file(key));
    if (!store) throw HttpError(404, fmt::format("Project not found: {}", key));
    auto id = project_store::find_project_id(*store, key);
    if (!id) id = project_store::first_project_id(*store);
    if (!id) throw HttpError(404, fmt::format("No project record in: {}", key));
    return {std::move(*store), std::move(*id), std::string(key)};
}

Project open_project(std::string_view path_name) {
    return load_project(safe_project_name(path_name));
}

std::vector<Participant> load_collective_participants(const Project& project) {
    auto registered = project_store::load_participants(project.store, project.id);
    if (registered.empty()) throw HttpError(400, "No participants registered in this project.");
    std::ranges::stable_sort(registered, {}, &project_store::Participant::name);
    std::vector<Participant> found;
    for (const auto& participant : registered) {
        auto driver = open_participant_graph(participant);
        if (!driver) {
            console::line("[collective] WARNING: graph not found for {}: {}", participant.name,
                          files::expand_home(participant.db_path).string());
            continue;
        }
        graph_store::initialize_manifold_schema_kuzu(*driver);
        found.push_back({participant.name, std::move(*driver)});
    }
    if (found.empty()) throw HttpError(400, "No participant graphs found on disk.");
    return found;
}

std::string match_project_option(const Project& project, std::string_view option_name) {
    const auto wanted = text::lower(text::trim(option_name));
    for (const auto& option : project_store::get_project_state(project.store, project.id).options) {
        if (!option.name.empty() && text::lower(option.name) == wanted) return option.name;
    }
    throw HttpError(404, fmt::format("'{}' not found in this project's option set.", option_name));
}

void register_options(const Project& project, const std::vector<Option>& options) {
    project.store.transaction([&] {
        for (const auto& option : options) {
            project_store::upsert_option(project.store, project.id, option.name, option.desc);
        }
    });
}

Result<std::vector<Option>> option_entries(const Json& elements) {
    if (!elements.is_array()) return Failure{"the options must be a list"};
    std::vector<Option> entries;
    for (const auto& element : elements) {
        auto entry = option_entry(element);
        if (!entry) return entry.error();
        if (!entry->name.empty()) entries.push_back(std::move(*entry));
    }
    return entries;
}

std::vector<Option> read_options(const std::vector<Json>& elements, std::size_t minimum) {
    auto entries = http::unwrap(option_entries(Json(elements)), 422);
    for (const auto& entry : entries) require_printable("An option's name", entry.name);
    if (entries.size() < minimum) throw HttpError(400, too_few_options(minimum));
    return entries;
}

}  // namespace velmora::web::collective
