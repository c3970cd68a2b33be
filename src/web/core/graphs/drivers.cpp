#include "web/core/graphs/drivers.hpp"

#include <malloc.h>

#include <map>
#include <mutex>
#include <set>

#include "engine/foundation/track.hpp"
#include "engine/manifold/proximity.hpp"
#include "graph_store/contributor_index.hpp"
#include "graph_store/unfinished.hpp"
#include "http/message.hpp"
#include "physics/ends.hpp"
#include "sessions/manager.hpp"
#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/core/files/graph_entries.hpp"
#include "web/core/graphs/people.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

using SharedMap = std::shared_ptr<const graph_store::ManifoldMap>;

class EmbeddingCache {
public:
    SharedMap find(const fs::path& path) const {
        const std::lock_guard lock(mutex_);
        const auto found = maps_.find(path);
        return found == maps_.end() ? nullptr : found->second;
    }

    /// Of two that were worked out at once, both callers get the first.
    SharedMap keep(const fs::path& path, SharedMap map) {
        const std::lock_guard lock(mutex_);
        return maps_.try_emplace(path, std::move(map)).first->second;
    }

    void forget(const fs::path& path) {
        const std::lock_guard lock(mutex_);
        maps_.erase(path);
    }

private:
    mutable std::mutex mutex_;
    std::map<fs::path, SharedMap> maps_;
};

/// The engine's many small allocations would otherwise stay with the process.
void return_freed_memory() {
    ::malloc_trim(0);
}

/// So that naming the groups finds a graph's contributors without opening it again.
void keep_contributors(const KuzuDriver& driver) {
    std::ignore = attempt_aloud(
        fmt::format("[GROUPS]: The contributors of {} stay unrecorded: ", driver.name()),
        [&] { graph_store::record_contributors(driver); });
}

/// LadybugDB takes about 130 MB of memory for each open graph, whatever its size, so that a few
/// open ones keep the service well under a gigabyte.
constexpr graph_store::KeepOpen KEEP_OPEN{.idle = std::chrono::seconds(30),
                                          .most = 4,
                                          .before_closing = keep_contributors,
                                          .after_closing = return_freed_memory};

graph_store::DriverCache& drivers() {
    static graph_store::DriverCache cache(KEEP_OPEN);
    return cache;
}

EmbeddingCache& embeddings() {
    static EmbeddingCache cache;
    return cache;
}

bool lies_among_graphs(const fs::path& file) {
    return file.extension() == ".db" && database::canonical_path(file.parent_path()) ==
                                            database::canonical_path(settings::data_directory());
}

void warn(const KuzuDriver& driver, const Failure& failure) {
    console::line("[CHECKPOINT]: WARNING {}: {}", driver.db_path(), failure.message);
}

/// Opens a graph for a request, which answers what keeps it from being opened as the person can
/// act on it.
template <class Open>
auto opened_for_request(Open&& open) {
    try {
        return open();
    } catch (const graph_store::DeletedGraph& deleted) {
        throw http::HttpError(410, deleted.what());
    } catch (const graph_store::NameBeingWritten& taken) {
        throw http::HttpError(409, taken.what());
    } catch (const database::InUse& in_use) {
        throw http::HttpError(GRAPH_IN_USE, in_use.what());
    }
}

}  // namespace

KuzuDriver get_driver(const fs::path& db_path) {
    return opened_for_request([&] { return graph_store::get_driver(db_path, &drivers()); });
}

KuzuDriver open_session_graph(const fs::path& db_path) {
    return opened_for_request([&] {
        return graph_store::open_or_make_graph(db_path, &drivers(), [](const KuzuDriver& driver) {
            graph_store::initialize_manifold_schema_kuzu(driver);
        });
    });
}

KuzuDriver open_persons_graph(const fs::path& db_path) {
    return opened_for_request([&] {
        return graph_store::open_or_make_graph(db_path, &drivers(),
                                               graph_store::seed_missing_manifold);
    });
}

namespace {

/// The same graph however it is spelt, even once it is gone.
fs::path graph_key(std::string_view active_db) {
    std::error_code unresolved;
    auto key = fs::weakly_canonical(fs::absolute(files::expand_home(active_db)), unresolved);
    return unresolved ? fs::absolute(files::expand_home(active_db)) : key;
}

/// The sessions whose graph was deleted under them. One made later on a graph of the same name is
/// not among them, so that the name alone never stands for the graph.
class OrphanedSessions {
public:
    void add(std::string session_id) {
        const std::lock_guard lock(mutex_);
        ids_.insert(std::move(session_id));
    }

    bool contains(const std::string& session_id) const {
        const std::lock_guard lock(mutex_);
        return ids_.contains(session_id);
    }

private:
    mutable std::mutex mutex_;
    std::set<std::string> ids_;
};

OrphanedSessions& orphaned_sessions() {
    static OrphanedSessions orphans;
    return orphans;
}

[[noreturn]] void refuse_deleted_session_graph() {
    throw http::HttpError(410, "The graph of this session has been deleted.");
}

}  // namespace

void note_graph_deleted(const fs::path& db_path) {
    const auto deleted = graph_key(db_path.string());
    auto& manager = sessions::session_manager();
    for (const auto& summary : manager.all_sessions()) {
        const auto session = manager.get(summary.session_id);
        if (session && graph_key(session->active_db) == deleted) {
            orphaned_sessions().add(summary.session_id);
        }
    }
}

void require_session_graph(const sessions::SessionIdentity& session) {
    const auto file = files::expand_home(session.active_db);
    std::error_code unreadable;
    if (fs::exists(file, unreadable) || unreadable) {
        // Another graph may have taken the name since.
        if (orphaned_sessions().contains(session.session_id)) refuse_deleted_session_graph();
        return;
    }
    try {
        graph_store::refuse_deleted_group(file);
    } catch (const graph_store::DeletedGraph& deleted) {
        throw http::HttpError(410, deleted.what());
    }
    refuse_deleted_session_graph();
}

KuzuDriver get_session_driver(const sessions::SessionIdentity& session) {
    require_session_graph(session);
    auto driver = get_driver(session.active_db);
    // It may have been deleted, and another made under its name, while it was being opened.
    require_session_graph(session);
    return driver;
}

SessionGraphLock::SessionGraphLock(const sessions::SessionIdentity& session)
    : folder_(fs::absolute(files::expand_home(session.active_db)).parent_path()) {
    require_session_graph(session);
}

std::optional<KuzuDriver> get_existing_driver(const fs::path& db_path) {
    return opened_for_request(
        [&] { return graph_store::get_existing_driver(db_path, &drivers()); });
}

// Both the name and where it leads count, since side files go by the name.
bool names_a_graph(std::string_view active_db) {
    const auto named = files::expand_home(active_db);
    const auto resolved = files::confine(settings::data_directory(), named.string());
    return resolved && named.is_absolute() && lies_among_graphs(named) &&
           lies_among_graphs(*resolved);
}

SharedMap get_fen_embeddings(const fs::path& db_path) {
    const auto path = database::canonical_path(db_path);
    if (auto kept = embeddings().find(path)) return kept;
    auto map = std::make_shared<const graph_store::ManifoldMap>(
        engine::manifold::get_manifold_map(get_driver(path)));
    // A graph that is caught between a wipe and its seeding must not look endless for good.
    if (map->size() < physics::END_COUNT) return map;
    return embeddings().keep(path, std::move(map));
}

void forget_graph(const fs::path& db_path) {
    drivers().forget(db_path);
    embeddings().forget(database::canonical_path(db_path));
}

void remove_graph(const fs::path& db_path) {
    forget_graph(db_path);
    database::remove_database(db_path);
}

void require_short_name(std::string_view field, std::string_view name) {
    require_printable(field, name);
    // File systems allow 255 bytes, whatever the characters.
    constexpr std::size_t LONGEST_NAME_BYTES = 200;
    if (name.size() > LONGEST_NAME_BYTES) {
        throw http::HttpError(400, fmt::format("{} is too long.", field));
    }
}

namespace {

bool is_configured_graph(const fs::path& file) {
    const auto& configured = settings::current();
    return std::ranges::any_of(
        std::array{configured.kuzu_db_individual, configured.kuzu_db_org, configured.kuzu_db_test},
        [&](const std::string& graph) { return files::expand_home(graph) == file; });
}

bool is_there(const fs::path& file) {
    std::error_code unknown;
    return fs::exists(file, unknown);
}

/// A session on a graph that is not there makes it, and so takes a name as a copy does, in the
/// same form. The configured graphs are made by their sessions, and a graph that is there keeps
/// its name, one that an earlier version made with blanks around it too, but the samples are
/// opened only by the demonstrations, which copy them.
std::string session_graph(std::string_view db_path) {
    const auto file = files::expand_home(db_path);
    const auto name = file.stem().string();
    if (text::trim(name).starts_with("demo_")) {
        throw http::HttpError(400, "The demonstrations' graphs are opened only by the "
                                   "demonstrations, which give each visitor a copy.");
    }
    if (is_configured_graph(file) || is_there(file)) return std::string(db_path);
    const auto form = graph_name_of(name, {.field = "active_db"});
    require_new_graph_name(form);
    return fs::path(db_path).replace_filename(form.text() + ".db").string();
}

}  // namespace

void require_new_graph_name(const GraphName& name, std::string_view own) {
    // A graph under the name that a person here gave would count them twice.
    if (const auto theirs = graph_whose_owner_is(name.text()); theirs && theirs->stem() != own) {
        throw http::HttpError(
            409, fmt::format("'{}' is the name that the person of the graph {} gave: a second "
                             "graph under it would count them twice. Choose another name.",
                             name.text(), theirs->stem().string()));
    }
    refuse_lookalike(name, own);
}

void refuse_name_being_written(std::string_view name) {
    throw http::HttpError(409, graph_store::NameBeingWritten(name).what());
}

std::string db_for_mode(const engine::ModeWord& velmora_mode, std::string_view active_db) {
    if (!active_db.empty()) {
        require_short_name("active_db", fs::path(active_db).stem().string());
        if (names_a_graph(active_db)) return session_graph(active_db);
        throw http::HttpError(400, "active_db must name a .db file in the data directory.");
    }
    const auto& configured = settings::current();
    if (velmora_mode == engine::Track::Organization) return configured.kuzu_db_org;
    if (velmora_mode == engine::Track::Test) return configured.kuzu_db_test;
    return configured.kuzu_db_individual;
}

void let_go_of_idle_graphs() {
    std::set<fs::path> needed;
    for (const auto& graph : sessions::session_manager().graphs()) {
        if (const auto path = attempt([&] { return database::canonical_path(graph); })) {
            needed.insert(*path);
        }
    }
    drivers().let_go_of_idle([&](const fs::path& path) { return needed.contains(path); });
}

void checkpoint_graphs() {
    for (const auto& driver : drivers().drivers()) {
        if (const auto done = attempt([&] { driver.checkpoint(); }); !done) {
            warn(driver, done.error());
        } else {
            console::line("[CHECKPOINT]: {}", driver.db_path());
        }
    }
}

void close_graphs() {
    for (const auto& driver : drivers().drivers()) {
        keep_contributors(driver);
        const auto closed = attempt([&] {
            forget_graph(driver.path());
            driver.close();
        });
        if (!closed) warn(driver, closed.error());
    }
}

}  // namespace velmora::web
