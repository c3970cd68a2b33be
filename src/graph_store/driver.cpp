#include "graph_store/driver.hpp"

#include "graph_store/group_admin.hpp"
#include "graph_store/schema.hpp"
#include "support/lists.hpp"

namespace velmora::graph_store {

namespace fs = std::filesystem;

void KuzuDriver::verify_connectivity() const {
    try {
        execute("MATCH (n:BasalEnd) RETURN count(n) AS cnt");
    } catch (const database::Error& error) {
        throw database::Error(
            fmt::format("[LADYBUG]: Database not accessible at {}: {}", db_path(), error.what()));
    }
}

// Asking or dropping a driver can wait for its file, so neither happens under the cache's mutex.

void DriverCache::keep(const KuzuDriver& driver) {
    auto displaced = driver;
    const std::lock_guard lock(mutex_);
    std::swap(drivers_.try_emplace(driver.path(), driver).first->second, displaced);
}

void DriverCache::forget(const fs::path& db_path) {
    const auto path = database::canonical_path(db_path);
    std::unique_lock lock(mutex_);
    const auto forgotten = drivers_.extract(path);
    lock.unlock();
}

std::vector<KuzuDriver> DriverCache::drivers() const {
    std::unique_lock lock(mutex_);
    const auto kept = lists::map(drivers_ | std::views::values);
    lock.unlock();
    return lists::filter(kept, &KuzuDriver::is_open);
}

std::optional<KuzuDriver> get_existing_driver(const fs::path& db_path, DriverCache* cache) {
    auto graph = database::Database::open_existing(db_path, init_schema);
    if (!graph) return std::nullopt;
    KuzuDriver driver(std::move(*graph));
    if (cache) cache->keep(driver);
    return driver;
}

KuzuDriver get_driver(const fs::path& db_path, DriverCache* cache) {
    if (auto existing = get_existing_driver(db_path, cache)) return std::move(*existing);

    const auto group = db_path.stem().string();
    const auto admin = load_group_admin(group);
    if (!admin) throw database::Error(admin.error().message);
    if (std::holds_alternative<DeletedGroup>(*admin)) {
        throw database::Error(fmt::format(
            "Group '{}' was deleted — refusing to silently recreate its database.", group));
    }
    KuzuDriver driver(database::Database::open(db_path, init_schema));
    if (cache) cache->keep(driver);
    return driver;
}

}  // namespace velmora::graph_store
