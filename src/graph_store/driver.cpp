#include "graph_store/driver.hpp"

#include "graph_store/group_admin.hpp"
#include "graph_store/schema.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::graph_store {

namespace fs = std::filesystem;

std::vector<database::Cells> KuzuSession::run(std::string_view query,
                                              const database::Parameters& parameters) const {
    static const Regex SKIPPED(R"((?i)\b(MERGE|CREATE\s+(CONSTRAINT|INDEX))\b)");
    static const Regex TIMESTAMP(R"((?i)timestamp\(\))");
    if (SKIPPED.found_in(query)) return {};

    // Bound, not written out: a text that varies would be prepared anew at every call.
    auto bound = parameters;
    if (TIMESTAMP.found_in(query)) bound.set("session_now_ms", clock::now_ms());
    try {
        return graph_.cells(TIMESTAMP.replace(query, "$session_now_ms"), bound);
    } catch (const database::Error& error) {
        const auto mentions_optional = [](std::string_view words) {
            return text::contains(text::lower(words), "optional");
        };
        if (mentions_optional(query) && mentions_optional(error.what())) return {};
        throw;
    }
}

std::vector<database::Cells> KuzuSession::run_assert(std::string_view query, std::size_t min_rows,
                                                     std::string_view context,
                                                     const database::Parameters& parameters) const {
    auto rows = run(query, parameters);
    if (rows.size() < min_rows) {
        console::line(
            "\n[KUZU WARNING]: {} — expected ≥{} rows, got {}. Physics engine may be running on "
            "incomplete data.\n",
            context, min_rows, rows.size());
    }
    return rows;
}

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
