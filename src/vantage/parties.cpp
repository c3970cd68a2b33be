/*
 * Finds out who can be named as a party and where a party's graph can be read.
 * `get_contributor_tags` gathers names from the organisation's graph, the personal graph files and
 * the project files. `resolve_party_graph` takes one name and tries the party's own graph, then
 * the projects, then the organisation. Neither keeps anything between calls, and a project or
 * organisation graph that fails is passed over, so that it does not block the rest.
 */
#include "vantage/parties.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "database/database.hpp"
#include "project_store/participant_graph.hpp"
#include "project_store/project_driver.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "vantage/reporting.hpp"

namespace velmora::vantage {
namespace {

using files::Path;
using graph_store::KuzuDriver;
using Tags = std::vector<std::string>;

/// Sorted, so that a party who takes part in several projects always resolves the same way.
std::vector<Path> database_files(const Path& folder) {
    // A folder that does not exist counts as empty.
    if (!std::filesystem::is_directory(folder)) return {};
    std::vector<Path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name.ends_with(".db") && !name.starts_with('.')) found.push_back(entry.path());
    }
    return lists::sorted(found);
}

std::vector<Path> project_files() {
    return database_files(project_store::projects_directory());
}

bool is_personal_graph(const Path& file) {
    return !is_system_graph(file);
}

bool is_present(const Path& file) {
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code unreadable;
    return std::filesystem::exists(file, unreadable);
}

/// No rows for a project that cannot be read, so that it does not hide the others.
template <class Row>
std::vector<Row> query_project(const Path& file, std::string_view query,
                               const database::Parameters& parameters = {}) {
    const auto rows = attempt([&] {
        const auto project = project_store::ProjectDriver::open_existing(file);
        return project ? project->template query<Row>(query, parameters) : std::vector<Row>{};
    });
    return rows.value_or({});
}

/// What a contributor leaves in the organisation's graph: the Leaves that they declared, and the
/// maxims that they tested. Either is data of theirs that a brief and the rights check read.
constexpr std::array<std::string_view, 2> CONTRIBUTED{"Project", "ManifoldPoint"};

Tags org_contributors(const KuzuDriver& org_driver) {
    Tags tags;
    for (const auto table : CONTRIBUTED) {
        // A contributor found in both tables is listed twice; `get_contributor_tags` removes the
        // duplicates.
        lists::append(tags, org_driver.query<std::string>(
                                fmt::format("MATCH (p:{}) WHERE p.contributor IS NOT NULL "
                                            "RETURN DISTINCT p.contributor",
                                            table)));
    }
    return tags;
}

Tags graph_owners() {
    // The file name is the tag: "p1.db" stands for "p1". System graphs are dropped first, or their
    // names would be listed as contributors.
    return lists::map(lists::filter(database_files(settings::data_directory()), is_personal_graph),
                      [](const Path& file) { return file.stem().string(); });
}

Tags project_participants() {
    Tags names;
    for (const auto& file : project_files()) {
        lists::append(names, query_project<std::string>(
                                 file, "MATCH (p:ZeqParticipant) RETURN DISTINCT p.name"));
    }
    return names;
}

std::optional<PartyGraph> graph_through_project(const Path& project, std::string_view tag) {
    struct Participant {
        std::string db_path;
        std::string furthers_json;
    };
    constexpr auto QUERY =
        "MATCH (p:ZeqParticipant) WHERE p.name = $name RETURN p.db_path, p.furthers_json LIMIT 1";
    const auto rows = query_project<Participant>(project, QUERY, {{"name", tag}});
    if (rows.empty()) return std::nullopt;

    const auto& [db_path, furthers_json] = rows.front();
    // A graph file that is present is preferred, and the JSON kept in the project is the
    // substitute. With neither, the search goes on in the next project.
    const auto file = project_store::participant_graph_file(db_path);
    if (file && is_present(*file))
        return PartyGraph{.source = PartySource::Project, .db_path = file};
    if (furthers_json.empty()) return std::nullopt;
    return PartyGraph{.source = PartySource::ProjectSealed, .furthers_json = furthers_json};
}

std::optional<PartyGraph> graph_through_projects(std::string_view tag) {
    const auto projects =
        attempt_tagged("[RESOLVE PARTY GRAPH]: Project DB scan failed: ", project_files);
    for (const auto& project : projects.value_or({})) {
        // The first project that gives anything wins, so JSON from an early project comes before a
        // graph file named in a later one.
        if (auto graph = graph_through_project(project, tag)) return graph;
    }
    return std::nullopt;
}

bool contributes_to(const KuzuDriver& org_driver, std::string_view tag) {
    const auto found = attempt_tagged("[RESOLVE PARTY GRAPH]: Org DB check failed: ", [&] {
        // Stops at the first table with a row. A failed check counts as no contribution, and the
        // party then resolves to `PartySource::None`.
        return std::ranges::any_of(CONTRIBUTED, [&](std::string_view table) {
            return org_driver.count(
                       fmt::format("MATCH (p:{}) WHERE p.contributor = $tag RETURN count(p)",
                                   table),
                       {{"tag", tag}}) > 0;
        });
    });
    return found.value_or(false);
}

}  // namespace

bool is_system_graph(const Path& file) {
    const auto& configured = settings::current();
    const std::array<Path, 2> configured_graphs{files::expand_home(configured.kuzu_db_org),
                                                files::expand_home(configured.kuzu_db_test)};
    const std::array<Path, 4> names{configured_graphs[0], configured_graphs[1], "test.db",
                                    "individual.db"};
    // Compares just the last part of each path: with "~/a/org.db" configured, "/b/org.db" matches
    // as well.
    if (lists::contains(names, file.filename(), &Path::filename)) return true;
    // Catches a configured graph that is reached under a different file name.
    return lists::contains(configured_graphs, database::canonical_path(file),
                           [](const Path& graph) { return database::canonical_path(graph); });
}

std::vector<std::string> get_contributor_tags(const std::optional<KuzuDriver>& org_driver) {
    // Each source is attempted on its own, so a failure leaves out its own names and no others.
    const std::array sources{
        attempt_tagged("[CONTRIBUTOR TAGS ORG ERROR]: ",
                       [&] {
                           if (!org_driver) return Tags{};
                           return org_contributors(*org_driver);
                       }),
        attempt_tagged("[CONTRIBUTOR TAGS INDIVIDUAL ERROR]: ", graph_owners),
        attempt_tagged("[CONTRIBUTOR TAGS PROJECTS ERROR]: ", project_participants),
    };
    // The set merges names that several sources share and returns them sorted.
    std::set<std::string> tags;
    for (const auto& source : sources) {
        if (source) tags.insert(source->begin(), source->end());
    }
    tags.erase("");
    return {tags.begin(), tags.end()};
}

std::optional<Path> graph_named_after(std::string_view tag) {
    // The tag becomes a file name: a slash could lead out of the data directory, and a NUL would
    // end the path early in system calls.
    if (tag.find('/') != tag.npos || tag.find('\0') != tag.npos) return std::nullopt;
    auto file = settings::data_directory() / fmt::format("{}.db", tag);
    // The tag "test" would lead to test.db, which is a system graph and so nobody's own.
    if (!is_personal_graph(file) || !is_present(file)) return std::nullopt;
    return file;
}

PartyGraph resolve_party_graph(const KuzuDriver& org_driver, std::string_view tag,
                               const OwnGraph& own_graph) {
    if (auto file = own_graph(tag)) return {.source = PartySource::Individual, .db_path = file};
    if (auto graph = graph_through_projects(tag)) return *graph;
    // Carries no `db_path`: the source alone tells the caller that the data is in the
    // organisation's graph, or nowhere.
    return {.source = contributes_to(org_driver, tag) ? PartySource::Org : PartySource::None};
}

}  // namespace velmora::vantage
