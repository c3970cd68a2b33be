#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"

/// What each graph of the data directory names as its contributors, kept in one small file beside
/// the graphs so that naming the groups need not open every graph. An entry speaks for its graph
/// only while the graph's files are as they were when it was taken: a write by anyone, a copy in
/// its place or a crash makes it stale, and the graph must be read again. Thread-safe.
namespace velmora::graph_store {

/// Whether a graph of that name may be a group: the person's own graph and the demonstrations'
/// never are.
bool may_be_a_group(std::string_view name);

/// A file as the system sees it change.
struct FileState {
    std::int64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;

    bool operator==(const FileState&) const = default;
};
VELMORA_RECORD(FileState, inode, size, modified_ns)

struct GraphContributors {
    /// As `project_contributors` gives them.
    std::vector<std::string> contributors;
    FileState database;
    /// None when the graph had no log.
    std::optional<FileState> log;

    bool operator==(const GraphContributors&) const = default;
};
VELMORA_RECORD(GraphContributors, contributors, database, log)

/// The entries as they were when loaded. A file that is missing, unreadable or damaged holds none.
class ContributorIndex {
public:
    static ContributorIndex load();

    /// The graph's contributors, while its entry is current.
    std::optional<std::vector<std::string>> current(const std::filesystem::path& db_path) const;

private:
    /// By the graph's name.
    OrderedMap<std::string, GraphContributors> entries_;
};

/// Brings the open graph's entry up to date. It checkpoints the graph first, so that its files stay
/// as they are until it is next written: for a graph that is about to be closed. A graph that lies
/// elsewhere, or may not be a group, has no entry, and an entry that is current already is not
/// written again. Throws `database::Error`, and `std::runtime_error` when the file cannot be
/// written.
void record_contributors(const KuzuDriver& driver);

}  // namespace velmora::graph_store
