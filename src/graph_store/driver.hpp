#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"
#include "support/clock.hpp"

namespace velmora::graph_store {

class DriverCache;

/// A deleted group's graph, which must not be made again in its place.
class DeletedGraph : public database::Error {
public:
    using database::Error::Error;
};

/// An open graph that has its schema. Cheap to copy and safe to share between threads; `query`,
/// `query_one`, `count`, `execute`, `transaction` and `checkpoint` are those of `Database`.
class KuzuDriver : public database::Database {
public:
    std::string db_path() const { return path().string(); }
    /// The file's name without ".db": the identity or group that the graph belongs to.
    std::string name() const { return path().stem().string(); }

    /// Only checkpoints, so that other holders are not disturbed.
    void close() const { checkpoint(); }
    void verify_connectivity() const;

private:
    friend KuzuDriver get_driver(const std::filesystem::path&, DriverCache*);
    friend std::optional<KuzuDriver> get_existing_driver(const std::filesystem::path&,
                                                         DriverCache*);

    explicit KuzuDriver(Database graph) : Database(std::move(graph)) {}
};

/// How long a graph that nobody uses stays open, and how many stay open at most.
struct KeepOpen {
    clock::Seconds idle{30};
    std::size_t most = 8;
    /// Runs for each graph that is let go, while it is still open and outside the cache's lock. It
    /// must not use the cache, nor throw.
    void (*before_closing)(const KuzuDriver&) = nullptr;
    /// Runs once graphs have been closed, outside the cache's lock.
    void (*after_closing)() = nullptr;
};

/// Keeps graphs open between uses, and lets go of those that nobody else holds: the least recently
/// used whenever more than `KeepOpen::most` are kept, and on `let_go_of_idle` those unused for
/// longer than `KeepOpen::idle`. A graph that a caller still holds is never closed under it: it
/// closes when its last holder lets go, and is opened again when next asked for. Thread-safe. A
/// graph that is removed or moved drops out.
class DriverCache {
public:
    explicit DriverCache(KeepOpen limits = {}) : limits_(limits) {}

    /// Counts as a use of the graph.
    void keep(const KuzuDriver& driver);
    void forget(const std::filesystem::path& db_path);
    std::vector<KuzuDriver> drivers() const;

    /// Lets go of each graph that has been idle too long, unless `needed` says of its path that it
    /// is to stay open; it is asked under the cache's lock, and must not use the cache. Says how
    /// many went.
    std::size_t let_go_of_idle(const std::function<bool(const std::filesystem::path&)>& needed);

private:
    struct Kept {
        KuzuDriver driver;
        clock::Seconds last_used;
    };
    using Entries = std::map<std::filesystem::path, Kept>;

    /// Under the mutex; the caller lets go of what it returns once it is unlocked.
    std::vector<Entries::node_type> take_least_recently_used();
    /// Closes them, outside the mutex, and says how many there were.
    std::size_t close(std::vector<Entries::node_type> taken) const;

    mutable std::mutex mutex_;
    KeepOpen limits_;
    Entries drivers_;
};

/// Opens a graph, creating it with its schema, but no manifold, when it is missing. The path may
/// start with "~". Throws `database::Error`, and `DeletedGraph` rather than recreate a deleted
/// group's graph.
KuzuDriver get_driver(const std::filesystem::path& db_path, DriverCache* cache = nullptr);

/// Throws `DeletedGraph` when the graph's name is that of a deleted group, and `database::Error`
/// when its record cannot be read.
void refuse_deleted_group(const std::filesystem::path& db_path);

/// Nothing when there is no such file; never creates one. A graph of the data directory that a
/// write cut short had made is taken up first (`take_up_abandoned_writes`), and is then not there.
std::optional<KuzuDriver> get_existing_driver(const std::filesystem::path& db_path,
                                              DriverCache* cache = nullptr);

/// Thrown rather than make a graph of a name that another write has, or had when a crash or a
/// failure cut it short.
class NameBeingWritten : public database::Error {
public:
    explicit NameBeingWritten(std::string_view name);
};

/// As `get_driver`. A graph of the data directory that is not there yet is made, and made whole by
/// `complete`, under a claim on its name (`UnfinishedWrites::claim`), which every maker of a graph
/// asks for: no copy, group or party takes the name meanwhile, and a crash leaves the graph for
/// `take_up_abandoned_writes` to take back. Whatever a write that was cut short made of the name is
/// taken back first, so that the graph is never one that a later undo removes. When making it
/// fails, it is removed at once. Throws `NameBeingWritten` while another write has the name, and
/// whatever `complete` throws.
KuzuDriver open_or_make_graph(const std::filesystem::path& db_path, DriverCache* cache,
                              const std::function<void(const KuzuDriver&)>& complete = {});

}  // namespace velmora::graph_store
