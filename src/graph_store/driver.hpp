#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"

namespace velmora::graph_store {

class DriverCache;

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

/// Keeps graphs open between uses. Thread-safe. A graph that is removed or moved drops out.
class DriverCache {
public:
    void keep(const KuzuDriver& driver);
    void forget(const std::filesystem::path& db_path);
    std::vector<KuzuDriver> drivers() const;

private:
    mutable std::mutex mutex_;
    std::map<std::filesystem::path, KuzuDriver> drivers_;
};

/// Opens a graph, creating it with its schema, but no manifold, when it is missing. The path may
/// start with "~". Throws `database::Error`, also rather than recreate a deleted group's graph.
KuzuDriver get_driver(const std::filesystem::path& db_path, DriverCache* cache = nullptr);

/// Nothing when there is no such file; never creates one.
std::optional<KuzuDriver> get_existing_driver(const std::filesystem::path& db_path,
                                              DriverCache* cache = nullptr);

}  // namespace velmora::graph_store
