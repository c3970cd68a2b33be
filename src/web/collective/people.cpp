/*
 * Links a project's participants to the graph files behind them, and checks whether a sealed
 * summary still matches the graph that its name reaches. Files are compared by canonical path and
 * summaries as sorted maps, so neither the spelling of a path nor the order of entries counts.
 */
#include "web/collective/people.hpp"

#include <map>

#include "database/database.hpp"
#include "engine/collective/freedom_paths.hpp"
#include "project_store/participant_graph.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web::collective {
namespace {

namespace fs = std::filesystem;

/// The same paths, in whatever order the graph gave them.
std::map<std::string, std::map<std::string, double>> as_set(const physics::ProjectPaths& paths) {
    std::map<std::string, std::map<std::string, double>> set;
    for (const auto& [anchor, weights] : paths) {
        // An anchor enters the set only with its first weight, so an anchor without weights
        // compares equal to one that is absent.
        for (const auto& [bough, weight] : weights) set[anchor][bough] = weight;
    }
    return set;
}

}  // namespace

bool same_graph(const fs::path& one, const fs::path& other) {
    return database::canonical_path(one) == database::canonical_path(other);
}

std::optional<fs::path> graph_of(const project_store::Participant& participant) {
    const auto file = project_store::participant_graph_file(participant.db_path);
    if (participant.db_path.empty() || !file || !fs::exists(*file)) return std::nullopt;
    return file;
}

physics::ProjectPaths furthers_of(const fs::path& graph) {
    const auto name = graph.stem().string();
    const auto driver = get_existing_driver(graph);
    if (!driver) throw std::runtime_error("the graph is gone: " + name);
    // Throws when the result has no entry under the file's stem, so a missing summary is not taken
    // for an empty one.
    return engine::collective::query_personal_furthers_collective(*driver, name).at(name);
}

bool made_from(const fs::path& graph, const std::string& name,
               const physics::ProjectPaths& furthers) {
    const auto reached = graph_reached_by(name);
    // The name is checked first because furthers_of opens the graph and may throw. Weights must
    // match exactly: 0.5 against 0.51 is a mismatch.
    return reached && same_graph(*reached, graph) && as_set(furthers_of(graph)) == as_set(furthers);
}

}  // namespace velmora::web::collective
