#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/words.hpp"

/// Who can be a party to a mediation, and where their declared ends lie. A source that cannot be
/// read is passed over. Nothing is cached, and no graph is created.
namespace velmora::vantage {

/// The organisation's contributors, the owners of personal graphs and the participants of
/// collective projects, sorted and without repeats. No organisation's graph has no contributors.
std::vector<std::string> get_contributor_tags(
    const std::optional<graph_store::KuzuDriver>& org_driver);

/// In the order in which they are tried.
enum class PartySource {
    /// A personal graph named after the tag. Read it whole: its nodes name no contributor.
    Individual,
    /// The same, found through a project that the party takes part in.
    Project,
    /// Only the summary that the party submitted to a project.
    ProjectSealed,
    /// The organisation's graph, to be filtered by the tag.
    Org,
    None,
};
VELMORA_WORDS(PartySource, {PartySource::Individual, "individual"},
              {PartySource::Project, "project"}, {PartySource::ProjectSealed, "project-sealed"},
              {PartySource::Org, "org"}, {PartySource::None, "none"})

struct PartyGraph {
    PartySource source = PartySource::None;
    /// For `Individual` and `Project`: a graph that exists in the data directory.
    std::optional<std::filesystem::path> db_path;
    /// For `ProjectSealed`: the summary as it is stored.
    std::optional<std::string> furthers_json;
};

/// The organisation's graph, the test graph, and the names that no party's graph may take.
bool is_system_graph(const std::filesystem::path& file);

/// Where a tag's own personal graph lies, when it has one.
using OwnGraph = std::function<std::optional<std::filesystem::path>(std::string_view tag)>;

/// The personal graph of the data directory named after the tag, when it is there.
std::optional<std::filesystem::path> graph_named_after(std::string_view tag);

/// `own_graph` finds the party's own graph, for a caller that knows people by more than the names
/// of their files.
PartyGraph resolve_party_graph(const graph_store::KuzuDriver& org_driver, std::string_view tag,
                               const OwnGraph& own_graph = graph_named_after);

}  // namespace velmora::vantage
