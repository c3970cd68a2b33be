/*
 * A name from a request becomes a file key here, the key opens a store, and the store yields the
 * Project that the routes work with. For an assessment, the registered participants are split into
 * those whose graph opens on this machine and those left out, each with a reason. Option lists
 * from requests and from invites share one parser that returns its failures as values, and
 * read_options turns them into HTTP errors.
 */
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
#include "web/collective/people.hpp"
#include "web/core/access/request.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web::collective {
namespace {

namespace fs = std::filesystem;
using engine::assessment::Option;
using engine::assessment::Participant;

/// A description or a name: text, or nothing.
Result<std::string> text_field(const Json& element, std::string_view key) {
    // A missing or null field reads as empty text, but a number such as 7 is a failure and is not
    // converted.
    const auto field = json::field(element, key);
    if (!field.given()) return std::string();
    if (!field.value().is_string()) {
        return Failure{fmt::format("an option's \"{}\" must be text", key)};
    }
    return text::trim(field.value().get<std::string>());
}

// An empty name is no failure at this point; option_entries drops such an entry afterwards.
Result<Option> option_entry(const Json& element) {
    if (!element.is_object()) return Failure{"each option must be a map"};
    auto name = text_field(element, "name");
    if (!name) return name.error();
    auto desc = text_field(element, "desc");
    if (!desc) return desc.error();
    // The second key counts only when the first is blank after trimming: a “desc” of two spaces
    // with a “description” of “Rent” gives “Rent”. A “desc” that is not text has failed already,
    // whatever the other key holds.
    if (desc->empty()) desc = text_field(element, "description");
    if (!desc) return desc.error();
    return Option{std::move(*name), std::move(*desc)};
}

// Any minimum but 1 gets the wording for two. A minimum of 0 never arrives here, because no list
// is shorter than that.
std::string too_few_options(std::size_t minimum) {
    return minimum == 1 ? "At least one option required." : "At least two options required.";
}

std::string no_graph_here(std::string_view name) {
    return fmt::format("{} has no graph on this computer. Send them the invite from “Participants "
                       "elsewhere”, and submit the sealed artifact that comes back.",
                       name);
}

/// A graph, and the participant for whom it is assessed.
struct Holder {
    fs::path graph;
    std::string name;
};

// Furthers that cannot be parsed or decoded count as none, so a damaged record of one participant
// does not stop the run for the others.
std::optional<physics::ProjectPaths> artifact_furthers(const project_store::Participant& other) {
    if (other.furthers_json.empty()) return std::nullopt;
    const auto parsed = json::parse(other.furthers_json);
    if (!parsed) return std::nullopt;
    auto paths = json::decode<physics::ProjectPaths>(*parsed);
    return paths ? std::optional(std::move(*paths)) : std::nullopt;
}

/// The participant known only by a sealed artifact that was made from this graph.
const project_store::Participant* answered_for(
    const fs::path& graph, const std::vector<project_store::Participant>& registered) {
    // A participant with a graph of their own here is not considered, since their artifact does
    // not stand for someone else's graph. The returned pointer leads into the given list and is
    // valid only while that list is unchanged.
    for (const auto& other : registered) {
        const auto furthers = artifact_furthers(other);
        if (furthers && !graph_of(other) && made_from(graph, other.name, *furthers)) return &other;
    }
    return nullptr;
}

// The order of the tests decides which reason is reported when several hold. No value means that
// the participant may be assessed, and then the graph is certain to be set: the caller
// dereferences it on that ground.
std::optional<std::string> why_not_assessed(
    const project_store::Participant& participant, const std::optional<fs::path>& graph,
    const std::vector<project_store::Participant>& registered, const std::vector<Holder>& held) {
    const auto& name = participant.name;
    if (!participant.furthers_json.empty()) {
        return fmt::format("{} answered the invite with a sealed artifact, which is recorded.",
                           name);
    }
    if (!graph) {
        // The path goes to the console only; the reason that is returned does not mention it.
        console::line("[collective] WARNING: graph not found for {}: {}", name,
                      files::expand_home(participant.db_path).string());
        return no_graph_here(name);
    }
    // Contains participants whose graph was opened before this one. If “A” and “B” name the same
    // file, “A” is assessed and “B” is told so.
    for (const auto& [other_graph, holder] : held) {
        if (same_graph(other_graph, *graph)) {
            return fmt::format("{} names the same graph as {}, which is assessed once.", name,
                               holder);
        }
    }
    if (const auto* other = answered_for(*graph, registered)) {
        return fmt::format("{}'s graph answered the invite as “{}”, which is recorded.", name,
                           other->name);
    }
    return std::nullopt;
}

}  // namespace

std::string participant_name_in(std::string_view field, std::string_view name) {
    auto trimmed = text::trim(name);
    // Runs on the trimmed name, so what the trimming removed is not held against it.
    require_printable(field, trimmed);
    return trimmed;
}

// Empty in two cases: the participant has no usable graph path, or no existing driver can be had
// for the file.
std::optional<KuzuDriver> open_participant_graph(const project_store::Participant& participant) {
    const auto file = graph_of(participant);
    return file ? get_existing_driver(*file) : std::nullopt;
}

std::string safe_project_name(std::string_view name) {
    // Characters outside the permitted set are dropped, not refused: “../plan” leaves “plan”. A
    // name made of dots and slashes leaves nothing and is turned down below.
    auto key = project_store::project_file_key(text::trim(name));
    if (key.empty()) throw HttpError(400, "Invalid project name");
    // Measures the key, because that is what names the file; the name as typed may be longer.
    require_short_name("Project name", key);
    return key;
}

Project load_project(std::string_view key) {
    auto store = project_store::ProjectDriver::open_existing(project_store::project_file(key));
    if (!store) throw HttpError(404, fmt::format("Project not found: {}", key));
    auto id = project_store::find_project_id(*store, key);
    // Covers a record whose name differs from the key of its file, as the key lacks the blanks and
    // signs that a name may contain.
    if (!id) id = project_store::first_project_id(*store);
    if (!id) throw HttpError(404, fmt::format("No project record in: {}", key));
    // The store is moved only now, since both lookups above still needed it.
    return {std::move(*store), std::move(*id), std::string(key)};
}

Project open_project(std::string_view path_name) {
    return load_project(safe_project_name(path_name));
}

CollectiveParticipants load_collective_participants(const Project& project) {
    auto registered = project_store::load_participants(project.store, project.id);
    if (registered.empty()) throw HttpError(400, "No participants registered in this project.");
    // Makes the choice among several names for one graph independent of the order of registration.
    // Equal names keep the order in which they were loaded.
    std::ranges::stable_sort(registered, {}, &project_store::Participant::name);
    CollectiveParticipants loaded;
    std::vector<Holder> held;
    for (const auto& participant : registered) {
        const auto graph = graph_of(participant);
        if (auto why = why_not_assessed(participant, graph, registered, held)) {
            loaded.not_assessed.push_back({participant.name, std::move(*why)});
            continue;
        }
        auto driver = get_existing_driver(*graph);
        // The path was usable but the graph did not open; the participant is reported like one
        // without a graph.
        if (!driver) {
            loaded.not_assessed.push_back({participant.name, no_graph_here(participant.name)});
            continue;
        }
        graph_store::initialize_manifold_schema_kuzu(*driver);
        // Recorded only after the graph has opened, so a graph that failed does not block a later
        // participant who names it.
        held.push_back({*graph, participant.name});
        loaded.found.push_back({participant.name, std::move(*driver)});
    }
    if (loaded.found.empty()) throw HttpError(400, "No participant graphs found on disk.");
    return loaded;
}

std::string match_project_option(const Project& project, std::string_view option_name) {
    const auto wanted = text::lower(text::trim(option_name));
    for (const auto& option : project_store::get_project_state(project.store, project.id).options) {
        // The test for an empty name keeps a blank request from matching a nameless option. The
        // stored spelling is returned, so “ RENT ” finds “Rent” and callers go on with “Rent”.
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
        // One malformed element fails the whole list, while a nameless one is merely left out.
        if (!entry) return entry.error();
        if (!entry->name.empty()) entries.push_back(std::move(*entry));
    }
    return entries;
}

std::vector<Option> read_options(const std::vector<Json>& elements, std::size_t minimum) {
    auto entries = http::unwrap(option_entries(Json(elements)), 422);
    for (const auto& entry : entries) require_printable("An option's name", entry.name);
    // Counts what is left after the nameless entries are gone: three elements with one nameless
    // satisfy a minimum of two, two elements with one nameless do not.
    if (entries.size() < minimum) throw HttpError(400, too_few_options(minimum));
    return entries;
}

}  // namespace velmora::web::collective
