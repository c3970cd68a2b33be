/*
 * Keeps a JSON index from graph names to contributors, each entry stamped with the inode, size and
 * modification time of the graph's file and of its log. record_contributors reads the
 * contributors, checkpoints and takes the stamps under the graph's lock, then merges the entry
 * into the index under a folder lock. A reader loads the index once and compares the stamps with
 * the files as they stand at each question; a difference gives no answer rather than an old one.
 */
#include "graph_store/contributor_index.hpp"

#include <sys/stat.h>

#include "graph_store/group_members.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"

namespace velmora::graph_store {
namespace {

namespace fs = std::filesystem;

using Entries = OrderedMap<std::string, GraphContributors>;

/// No graph's own entry: a graph's entries are its name followed by ".db" or "_".
constexpr std::string_view INDEX_FILE = "contributors.json";

fs::path index_file() {
    return settings::data_directory() / INDEX_FILE;
}

// None when stat fails for whatever reason. The time is in whole nanoseconds: 2 s and 5 ns give
// 2'000'000'005, so writes within one second can differ.
std::optional<FileState> state_of(const fs::path& file) {
    struct stat found {};
    if (::stat(file.c_str(), &found) != 0) return std::nullopt;
    constexpr std::int64_t NANOSECONDS = 1'000'000'000;
    return FileState{.inode = static_cast<std::int64_t>(found.st_ino),
                     .size = found.st_size,
                     .modified_ns = found.st_mtim.tv_sec * NANOSECONDS + found.st_mtim.tv_nsec};
}

fs::path log_of(const fs::path& db_path) {
    return db_path.string() + ".wal";
}

/// A link in place of the file is not followed, and whatever cannot be read holds no entry.
Entries read_entries() {
    const auto content = files::read(index_file(), files::FinalLink::Refuse);
    if (!content || !*content) return {};
    const auto value = json::parse(**content);
    if (!value) return {};
    return json::decode<Entries>(*value).value_or(Entries{});
}

/// Without the entries of graphs that have gone.
Entries with(const Entries& entries, const std::string& name, const GraphContributors& entry) {
    Entries kept;
    for (const auto& [other, contributors] : entries) {
        if (other != name && state_of(settings::data_directory() / (other + ".db"))) {
            kept.set(other, contributors);
        }
    }
    kept.set(name, entry);
    return kept;
}

void save_entry(const std::string& name, const GraphContributors& entry) {
    // Held from the read to the write. Otherwise two writers could start from the same index, and
    // the later one would drop the other's entry.
    const files::FolderLock held(settings::data_directory());
    const auto entries = read_entries();
    // Equality covers the stamps too, so unchanged contributors are still written when the graph's
    // files have changed.
    if (const auto* kept = entries.find(name); kept && *kept == entry) return;
    files::write_atomically(index_file(),
                            json::dump(json::encode(with(entries, name, entry)), {.indent = 2}))
        .or_throw();
}

bool lies_among_graphs(const fs::path& db_path) {
    // Only the data directory is made canonical here, so the path given must be canonical already.
    return db_path.parent_path() == database::canonical_path(settings::data_directory());
}

}  // namespace

bool may_be_a_group(std::string_view name) {
    return name != "individual" && !name.starts_with("demo_");
}

ContributorIndex ContributorIndex::load() {
    ContributorIndex index;
    index.entries_ = read_entries();
    return index;
}

std::optional<std::vector<std::string>> ContributorIndex::current(const fs::path& db_path) const {
    const auto* entry = entries_.find(db_path.stem().string());
    // A database file that has gone also counts as changed, and so does a log that has appeared or
    // vanished since.
    if (!entry || state_of(db_path) != entry->database || state_of(log_of(db_path)) != entry->log) {
        return std::nullopt;
    }
    return entry->contributors;
}

void record_contributors(const KuzuDriver& driver) {
    if (!lies_among_graphs(driver.path()) || !may_be_a_group(driver.name())) return;
    GraphContributors entry;
    {
        // Nothing of this process writes to the graph meanwhile, and no other process can.
        const auto held = driver.lock();
        entry.contributors = project_contributors(driver);
        // Comes before the stamps, because a checkpoint can change both files and would make
        // earlier stamps stale at once.
        driver.checkpoint("contributors");
        const auto database = state_of(driver.path());
        if (!database) return;
        entry.database = *database;
        entry.log = state_of(log_of(driver.path()));
    }
    save_entry(driver.name(), entry);
}

}  // namespace velmora::graph_store
