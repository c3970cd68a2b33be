/*
 * Opens graphs as drivers, keeps drivers in a bounded cache, and undoes a new graph whose making
 * fails. get_existing_driver settles abandoned writes before it opens a file, and get_driver makes
 * a missing graph unless its group was deleted. open_or_make_graph adds, for the data directory, a
 * mutex and a claim on the name that lasts until the graph is complete. The cache takes entries
 * out of its map under its mutex and lets them go after releasing it.
 */
#include "graph_store/driver.hpp"

#include <mutex>

#include "graph_store/group_admin.hpp"
#include "graph_store/schema.hpp"
#include "graph_store/unfinished.hpp"
#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"

namespace velmora::graph_store {

namespace fs = std::filesystem;

// Any query would do; this one fails when the graph cannot be read, and the error is thrown again
// with the path in it.
void KuzuDriver::verify_connectivity() const {
    try {
        execute("MATCH (n:BasalEnd) RETURN count(n) AS cnt");
    } catch (const database::Error& error) {
        throw database::Error(
            fmt::format("[LADYBUG]: Database not accessible at {}: {}", db_path(), error.what()));
    }
}

// Asking or dropping a driver can wait for its file, and the last one closes it, so neither
// happens under the cache's mutex.

void DriverCache::keep(const KuzuDriver& driver) {
    // Receives the driver that the swap below takes out of the cache, so that a replaced one is
    // dropped only after the mutex is released.
    auto displaced = driver;
    std::unique_lock lock(mutex_);
    // try_emplace leaves an existing entry alone; the swap then puts the new driver in its place.
    auto& kept = drivers_.try_emplace(driver.path(), Kept{driver, {}}).first->second;
    std::swap(kept.driver, displaced);
    kept.last_used = clock::monotonic();
    auto closing = take_least_recently_used();
    lock.unlock();
    close(std::move(closing));
}

std::size_t DriverCache::close(std::vector<Entries::node_type> taken) const {
    const auto count = taken.size();
    if (limits_.before_closing) {
        // The hook sees every driver of the batch while all are still held, before the first is
        // dropped.
        for (const auto& entry : taken) limits_.before_closing(entry.mapped().driver);
    }
    taken.clear();
    // Runs once for the whole batch, and not at all when nothing was taken.
    if (count > 0 && limits_.after_closing) limits_.after_closing();
    return count;
}

std::vector<DriverCache::Entries::node_type> DriverCache::take_least_recently_used() {
    std::vector<Entries::node_type> taken;
    // Takes one entry a round, the longest unused that is not shared. With a limit of 2 and three
    // shared drivers none is taken, and the cache stays at 3.
    while (drivers_.size() > limits_.most) {
        auto oldest = drivers_.end();
        for (auto entry = drivers_.begin(); entry != drivers_.end(); ++entry) {
            const bool older =
                oldest == drivers_.end() || entry->second.last_used < oldest->second.last_used;
            if (!entry->second.driver.is_shared() && older) oldest = entry;
        }
        if (oldest == drivers_.end()) break;
        taken.push_back(drivers_.extract(oldest));
    }
    return taken;
}

std::size_t DriverCache::let_go_of_idle(const std::function<bool(const fs::path&)>& needed) {
    std::vector<Entries::node_type> closing;
    std::unique_lock lock(mutex_);
    const auto cutoff = clock::monotonic() - limits_.idle;
    for (auto entry = drivers_.begin(); entry != drivers_.end();) {
        // Steps on first, because the loop could not continue from an entry that has been taken
        // out of the map.
        const auto current = entry++;
        const auto& kept = current->second;
        // `needed` is asked last, and under the cache's mutex, so it should be quick and must not
        // call back into this cache. With an idle time of 10, at time 60 an entry last used at 50
        // can go and one used at 51 stays.
        if (kept.last_used > cutoff || kept.driver.is_shared() || needed(current->first)) continue;
        closing.push_back(drivers_.extract(current));
    }
    lock.unlock();
    return close(std::move(closing));
}

void DriverCache::forget(const fs::path& db_path) {
    const auto path = database::canonical_path(db_path);
    std::unique_lock lock(mutex_);
    // The entry outlives the lock and is dropped when the function returns. Neither closing hook
    // runs for it.
    const auto forgotten = drivers_.extract(path);
    lock.unlock();
}

std::vector<KuzuDriver> DriverCache::drivers() const {
    std::unique_lock lock(mutex_);
    const auto kept = lists::map(drivers_ | std::views::values, &Kept::driver);
    lock.unlock();
    // A driver that is no longer open is left out of the answer but stays in the cache.
    return lists::filter(kept, &KuzuDriver::is_open);
}

namespace {

bool lies_in_data_directory(const fs::path& file) {
    std::error_code unknown;
    // Compares the folders themselves, so links and other spellings match. A folder that cannot be
    // looked up counts as lying elsewhere.
    return fs::equivalent(file.parent_path(), settings::data_directory(), unknown);
}

/// Before a graph of the data directory is opened or made: a write that was cut short may have
/// made it, and its undo would take whatever is done in it.
void take_up_writes_of(const fs::path& file) {
    if (lies_in_data_directory(file)) take_up_abandoned_writes(file.stem().string());
}

}  // namespace

std::optional<KuzuDriver> get_existing_driver(const fs::path& db_path, DriverCache* cache) {
    take_up_writes_of(files::expand_home(db_path.string()));
    auto graph = database::Database::open_existing(db_path, init_schema);
    if (!graph) return std::nullopt;
    KuzuDriver driver(std::move(*graph));
    if (cache) cache->keep(driver);
    return driver;
}

void refuse_deleted_group(const fs::path& db_path) {
    const auto group = db_path.stem().string();
    const auto admin = load_group_admin(group);
    // An unreadable record refuses as well, since it cannot tell whether the group was deleted.
    if (!admin) throw database::Error(admin.error().message);
    if (std::holds_alternative<DeletedGroup>(*admin)) {
        throw DeletedGraph(fmt::format(
            "Group '{}' was deleted — refusing to silently recreate its database.", group));
    }
}

KuzuDriver get_driver(const fs::path& db_path, DriverCache* cache) {
    if (auto existing = get_existing_driver(db_path, cache)) return std::move(*existing);
    // Reached only when there is no graph to open; an existing one opens without this question.
    refuse_deleted_group(db_path);
    KuzuDriver driver(database::Database::open(db_path, init_schema));
    if (cache) cache->keep(driver);
    return driver;
}

NameBeingWritten::NameBeingWritten(std::string_view name)
    : database::Error(
          fmt::format("A graph named '{}' is being written, or was left unfinished; try "
                      "again later, or after the service has started again.",
                      name)) {}

namespace {

/// One graph made at a time, so that a second request for a graph that is being made waits and
/// then opens it, rather than find its name claimed.
std::mutex& making() {
    static std::mutex mutex;
    return mutex;
}

void remove_made_graph(const fs::path& file, DriverCache* cache) {
    if (cache) cache->forget(file);
    database::remove_database(file);
}

}  // namespace

KuzuDriver open_or_make_graph(const fs::path& db_path, DriverCache* cache,
                              const std::function<void(const KuzuDriver&)>& complete) {
    const auto file = files::expand_home(db_path.string());
    const auto open = [&] {
        auto driver = get_driver(file, cache);
        // Runs for a graph that already existed too, so it must bear being run again on a complete
        // one.
        if (complete) complete(driver);
        return driver;
    };
    if (!lies_in_data_directory(file)) return open();
    // Comes before the look below, because a half-made file would otherwise pass for a finished
    // graph.
    take_up_writes_of(file);
    if (fs::exists(file)) return open();
    const std::lock_guard held(making());
    // Another thread may have made the graph while this one waited for the mutex.
    if (fs::exists(file)) return open();
    const auto name = file.stem().string();
    auto mark = NEW_GRAPHS.claim(name);
    if (!mark) throw NameBeingWritten(name);
    // Another program may have made it between the look and the claim.
    const bool made_here = !fs::exists(file);
    // Recorded before the file exists, so that a making cut short at any later point can be
    // undone. A graph that another program made is not recorded, and so is not removed.
    if (made_here) mark->record(file);
    try {
        auto driver = open();
        // Only after `complete` has succeeded; until then the graph still counts as unfinished.
        mark->clear();
        return driver;
    } catch (const std::exception&) {
        std::ignore = attempt_aloud(
            fmt::format("[GRAPH]: The unfinished graph {} stays until the next start: ", name),
            [&] {
                // The mark is cleared only once the removal has succeeded. Should that fail, the
                // mark stays for the next start to take up, and the caller still gets the first
                // exception.
                if (made_here) remove_made_graph(file, cache);
                mark->clear();
            });
        throw;
    }
}

}  // namespace velmora::graph_store
