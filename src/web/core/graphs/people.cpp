#include "web/core/graphs/people.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "graph_store/people.hpp"
#include "http/message.hpp"
#include "settings/settings.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"
#include "support/text.hpp"
#include "web/core/files/graph_entries.hpp"
#include "web/core/files/side_file.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

struct Person {
    /// Nothing for a graph whose person gave no name.
    std::optional<std::string> name;
};
VELMORA_RECORD(Person, name)

struct Persons {
    /// By the graph's name.
    OrderedMap<std::string, Person> graphs;
};
VELMORA_RECORD(Persons, graphs)

/// Named like a side file of the data directory itself: "_persons.json".
constexpr JsonSideFile<Persons> PERSONS{".json"};

std::string persons_file() {
    return (settings::data_directory() / "_persons").string();
}

std::optional<std::string> read_person(const std::string& graph) {
    // A graph deleted since it was listed is not made again to be asked.
    const auto driver = get_existing_driver(personal_graph_file(graph));
    const auto name = driver ? graph_store::person_name(*driver, "") : std::nullopt;
    return name && !name->empty() ? name : std::nullopt;
}

/// What was read of the graphs that the file does not know, which an earlier version made: each
/// is opened once in the life of the service, and the file is written only where a name is set.
struct Learned {
    std::mutex mutex;
    std::map<std::string, std::optional<std::string>, std::less<>> persons;
};

Learned& learned() {
    static Learned kept;
    return kept;
}

std::optional<std::optional<std::string>> learned_person(const std::string& graph) {
    auto& kept = learned();
    const std::lock_guard held(kept.mutex);
    const auto found = kept.persons.find(graph);
    if (found == kept.persons.end()) return std::nullopt;
    return found->second;
}

void learn_person(const std::string& graph, const std::optional<std::string>& name) {
    auto& kept = learned();
    const std::lock_guard held(kept.mutex);
    kept.persons.insert_or_assign(graph, name);
}

void unlearn_person(std::string_view graph) {
    auto& kept = learned();
    const std::lock_guard held(kept.mutex);
    if (const auto found = kept.persons.find(graph); found != kept.persons.end()) {
        kept.persons.erase(found);
    }
}

bool is_there(const fs::path& file) {
    std::error_code unreadable;
    return fs::exists(file, unreadable);
}

std::vector<std::string> graphs_here() {
    std::vector<std::string> names;
    for (const auto& entry : entries_of(settings::data_directory())) {
        if (entry.path().extension() == ".db") names.push_back(entry.path().stem().string());
    }
    return names;
}

/// An existing name is compared in its form, as the new one is, and shown as it was given.
void refuse_if_alike(const GraphName& name, const std::string& existing, std::string_view whose) {
    const auto form = graph_name_form(existing);
    if (form == name.text() || text::skeleton(form) != text::skeleton(name.text())) return;
    throw http::HttpError(409, fmt::format("'{}' is drawn like '{}', {}: choose a name that can be "
                                           "told apart from it.",
                                           name.text(), existing, whose));
}

/// As `person_of`, with the file read once for all the graphs that are asked after.
std::optional<std::string> person_in(const Persons& persons, const std::string& graph) {
    if (const auto* known = persons.graphs.find(graph)) return known->name;
    if (auto known = learned_person(graph)) return std::move(*known);
    auto name = read_person(graph);
    learn_person(graph, name);
    return name;
}

/// Forgets the persons of the graphs that `gone` picks, under the file's lock.
void forget_persons_where(const std::function<bool(const std::string&)>& gone) {
    const auto held = PERSONS.lock(persons_file());
    auto persons = PERSONS.load(persons_file());
    std::vector<std::string> forgotten;
    for (const auto& [graph, person] : persons.graphs) {
        if (gone(graph)) forgotten.push_back(graph);
    }
    for (const auto& graph : forgotten) {
        unlearn_person(graph);
        persons.graphs.erase(graph);
    }
    if (forgotten.empty()) return;
    // Nobody's name is no file.
    if (persons.graphs.empty()) return PERSONS.remove(persons_file());
    PERSONS.save(persons_file(), persons);
}

}  // namespace

fs::path personal_graph_file(std::string_view graph) {
    return settings::data_directory() / (std::string(graph) + ".db");
}

std::optional<std::string> person_of(const std::string& graph) {
    return person_in(PERSONS.load(persons_file()), graph);
}

void record_person(std::string_view graph, const std::optional<std::string>& name) {
    PERSONS.update(persons_file(),
                   [&](Persons& persons) { persons.graphs.set(std::string(graph), {name}); });
    unlearn_person(graph);
}

void forget_person(std::string_view graph) {
    forget_persons_where([&](const std::string& known) { return known == graph; });
}

void forget_persons_without_graphs() {
    forget_persons_where(
        [](const std::string& graph) { return !is_there(personal_graph_file(graph)); });
}

std::string owner_of(const std::string& graph) {
    try {
        return person_of(graph).value_or(graph);
    } catch (const std::exception&) {
        return graph;
    }
}

std::optional<fs::path> graph_whose_owner_is(std::string_view name) {
    const auto form = graph_name_form(name);
    const auto persons = PERSONS.load(persons_file());
    for (const auto& graph : personal_graph_names()) {
        if (graph == name || graph == form) continue;
        const auto person = person_in(persons, graph);
        if (person && graph_name_form(*person) == form) return personal_graph_file(graph);
    }
    return std::nullopt;
}

std::optional<fs::path> graph_reached_by(std::string_view name) {
    for (const auto& file :
         {personal_graph_file(name), personal_graph_file(graph_name_form(name))}) {
        if (names_a_graph(file.string()) && is_there(file)) return file;
    }
    return graph_whose_owner_is(name);
}

void refuse_lookalike(const GraphName& name, std::string_view own) {
    for (const auto& graph : graphs_here()) {
        refuse_if_alike(name, graph, "the name of a graph here");
    }
    const auto persons = PERSONS.load(persons_file());
    for (const auto& graph : personal_graph_names()) {
        if (graph == own) continue;
        if (const auto person = person_in(persons, graph)) {
            refuse_if_alike(name, *person,
                            fmt::format("the name that the person of the graph {} gave", graph));
        }
    }
}

}  // namespace velmora::web
