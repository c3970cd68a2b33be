#include "web/identities/routes.hpp"

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "database/database.hpp"
#include "engine/foundation/file_names.hpp"
#include "graph_store/group_admin.hpp"
#include "graph_store/unfinished.hpp"
#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/write_guard.hpp"
#include "web/core/files/archives.hpp"
#include "web/core/files/graph_entries.hpp"
#include "web/core/files/personal_files.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/graphs/people.hpp"
#include "web/core/payer/key_files.hpp"

namespace velmora::web::identities {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view NO_SUCH_IDENTITY = "No such personal identity on this device";

/// What a copy takes along. History and the provider key stay with the identity that made them.
constexpr std::array SIDECAR_SUFFIXES{
    ONBOARDED_FILE.suffix(), REFLECT_STORE.live.suffix(), THINK_OPENINGS_FILE.suffix(),
    CONTEXT_FILE.suffix(),   engine::CALIBRATION_SUFFIX,  engine::PRECEDENTS_SUFFIX,
    USAGE_FILE.suffix(),
};

/// A copy is marked until its database is in place, and undone if a crash comes first. A deletion
/// is marked until its last side file is gone, and finished once its database is.
constexpr const auto& COPIES = graph_store::IDENTITY_COPIES;
constexpr const auto& DELETIONS = graph_store::IDENTITY_DELETIONS;

/// Two copies to one name, or a copy and a deletion of one name, must not mix their files.
std::mutex& identity_files() {
    static std::mutex mutex;
    return mutex;
}

fs::path data_file(std::string_view name, std::string_view suffix) {
    return settings::data_directory() / (std::string(name) + std::string(suffix));
}

bool is_identity(std::string_view name) {
    return fs::exists(data_file(name, ONBOARDED_FILE.suffix())) &&
           fs::exists(data_file(name, ".db"));
}

bool has_group_record(std::string_view name) {
    const auto admin = graph_store::load_group_admin(name).value();
    return !std::holds_alternative<graph_store::NoGroupRecord>(admin);
}

// ---- Listing ----

struct PersonalGraphs {
    std::vector<std::string> graphs;
};
VELMORA_RECORD(PersonalGraphs, graphs)

PersonalGraphs list_personal_graphs() {
    return {personal_graph_names()};
}

// ---- Duplication ----

struct DuplicateGraphRequest {
    std::string source_name;
    std::string new_name;

    static constexpr std::array REQUIRED{"source_name", "new_name"};
};
VELMORA_RECORD(DuplicateGraphRequest, source_name, new_name)

struct GraphDuplicated {
    bool ok = true;
    std::string new_name;
    /// The copy's database first, then its side files in the order they were copied.
    std::vector<std::string> copied;
};
VELMORA_RECORD(GraphDuplicated, ok, new_name, copied)

/// The source is found under its exact name; the copy's is made by the one rule.
GraphName copy_name(const std::string& source, std::string_view new_name) {
    constexpr std::string_view REQUIRED = "source_name and new_name are required.";
    if (source.empty()) throw HttpError(400, std::string(REQUIRED));
    if (source.find_first_of("/\\") != std::string::npos) {
        throw HttpError(400, "A graph's name cannot hold a path separator.");
    }
    // Demonstration copies are deleted at start, and the samples are copied to any visitor.
    if (text::trim(new_name).starts_with("demo_")) {
        throw HttpError(400, "Names that begin with \"demo_\" are kept for the demonstrations.");
    }
    auto copy = graph_name_of(new_name, {.field = "new_name", .when_empty = REQUIRED});
    if (source == copy.text()) throw HttpError(400, "New name must differ from source name.");
    require_short_name("source_name", source);
    require_new_graph_name(copy);
    return copy;
}

[[noreturn]] void refuse_copy(const fs::path& to, std::string_view reason) {
    throw HttpError(500, fmt::format("{}: {}", to.filename().string(), reason));
}

/// Whole or not at all, with its permission bits and its time; a file that was there is replaced.
/// False for a file that is not there, or goes meanwhile, as a live conversation does when it is
/// archived. A failure answers 500 with its text.
bool copy_side_file(const fs::path& from, const fs::path& to, files::Mark& mark) {
    std::error_code gone;
    const auto permissions = fs::status(from, gone).permissions();
    const auto time = fs::last_write_time(from, gone);
    const auto content = files::read(from);
    if (!content) refuse_copy(to, content.error().message);
    if (gone || !*content) return false;
    // A folder or a link in the way stays its owner's: the write fails on it, or replaces the link.
    if (!files::occupied(to) || fs::is_regular_file(fs::symlink_status(to))) mark.record(to);
    if (const auto written = files::write_atomically(to, **content); !written) {
        refuse_copy(to, written.error().message);
    }
    std::error_code failed;
    fs::permissions(to, permissions, failed);
    if (!failed) fs::last_write_time(to, time, failed);
    if (failed) refuse_copy(to, failed.message());
    return true;
}

/// The side files, and the database last, so that it appears whole. Each is recorded in the mark
/// before it is written.
void copy_graph_files(const std::string& source, GraphDuplicated& done, files::Mark& mark) {
    const auto& copy = done.new_name;
    for (const auto suffix : SIDECAR_SUFFIXES) {
        if (!copy_side_file(data_file(source, suffix), data_file(copy, suffix), mark)) continue;
        done.copied.push_back(copy + std::string(suffix));
    }
    const auto copy_db = data_file(copy, ".db");
    mark.record(copy_db);
    answering_failure([&] { database::copy_database(data_file(source, ".db"), copy_db); });
}

/// What the copy wrote, as its mark recorded it, and nothing that was there before it.
std::size_t remove_made(const std::vector<fs::path>& made) {
    std::size_t removed = 0;
    for (const auto& file : made) {
        if (!files::occupied(file)) continue;
        if (file.extension() == ".db") {
            remove_graph(file);
        } else {
            files::remove(file).or_throw();
        }
        ++removed;
    }
    return removed;
}

/// What a failed copy had written goes at once, so that its mark does not outlive the request.
void undo_failed_copy(std::string_view copy, files::Mark& mark) {
    std::ignore = attempt_aloud(
        fmt::format("[GRAPH COPY]: The unfinished copy {} stays until the next start: ", copy),
        [&] {
            remove_made(mark.recorded());
            mark.clear();
        });
}

/// The name's graph, or a deleted group's, which must not come back under its old name.
void refuse_taken_name(const std::string& copy) {
    if (fs::exists(data_file(copy, ".db"))) {
        throw HttpError(409, fmt::format("A graph named '{}' already exists.", copy));
    }
    if (graph_store::sanitize_group_name(copy) == copy && has_group_record(copy)) {
        throw HttpError(409, "A group with this name already exists");
    }
}

/// The mark of the copy, once nobody has the name: the terminal program too makes a graph only
/// under a claim, so that a graph that is there once the name is claimed stays its owner's.
files::Mark claim_copy(const std::string& copy) {
    auto mark = COPIES.claim(copy);
    if (!mark) refuse_name_being_written(copy);
    try {
        refuse_taken_name(copy);
    } catch (const HttpError&) {
        mark->clear();
        throw;
    }
    return std::move(*mark);
}

GraphDuplicated duplicate_graph(const DuplicateGraphRequest& req) {
    const auto source = text::trim(req.source_name);
    const auto copy = copy_name(source, req.new_name).text();

    const std::lock_guard held(identity_files());
    if (!fs::exists(data_file(source, ".db"))) {
        throw HttpError(404, fmt::format("Source graph '{}' not found.", source));
    }
    // Until the mark is cleared, the next start takes back what it records of the copy.
    auto mark = claim_copy(copy);
    GraphDuplicated done{.new_name = copy, .copied = {copy + ".db"}};
    try {
        // Before its database appears, so that it is never read as the source's person's.
        record_person(copy, std::nullopt);
        copy_graph_files(source, done, mark);
    } catch (const std::exception&) {
        undo_failed_copy(copy, mark);
        throw;
    }
    mark.clear();
    return done;
}

// ---- Deletion ----

struct IdentityDeleted {
    std::string deleted;
    std::size_t files_removed = 0;
};
VELMORA_RECORD(IdentityDeleted, deleted, files_removed)

bool is_personal_identity(const std::string& name) {
    return can_name_a_graph(name) && !is_system_graph_name(name) && is_identity(name);
}

/// The identity of exactly the name, as it is listed, an earlier version's with blanks around it
/// too; or else the one that the name's form names, as a copy names it. Never one of another name.
std::string identity_named(std::string_view path_name) {
    if (const std::string exact(path_name); is_personal_identity(exact)) return exact;
    const auto name = graph_name_form(path_name);
    if (name.empty()) throw HttpError(400, "Invalid name");
    require_short_name("name", name);
    if (!is_personal_identity(name)) throw HttpError(404, NO_SUCH_IDENTITY);
    return name;
}

std::size_t remove_side_entries(const std::vector<fs::path>& entries) {
    std::size_t removed = 0;
    for (const auto& entry : entries) {
        std::error_code failed;
        fs::remove_all(entry, failed);
        if (!failed) ++removed;
    }
    return removed;
}

/// Every entry that the graph's side files may take, there or not, so that whatever a write adds
/// while the deletion is under way is among them.
std::vector<fs::path> side_entry_names(std::string_view name) {
    std::vector<fs::path> entries;
    for (const auto suffix : GRAPH_SIDE_FILES) entries.push_back(data_file(name, suffix));
    entries.push_back(apikey_sidecar_path(name));
    return entries;
}

struct IdentityPath {
    std::string name;
};
VELMORA_RECORD(IdentityPath, name)

IdentityDeleted delete_identity(const http::Path<IdentityPath>& path) {
    const std::lock_guard held(identity_files());
    const auto identity = identity_named(path.name);
    assert_not_a_group_graph(identity);

    auto mark = DELETIONS.begin(identity);
    const auto entries = entries_of_graph(identity);
    // The database first, so that whoever finishes the deletion knows whether it had begun.
    mark.record(entries.database);
    for (const auto& entry : side_entry_names(identity)) mark.record(entry);
    answering_failure([&] { remove_graph(entries.database); });
    note_graph_deleted(entries.database);
    forget_person(identity);
    // A write of the graph's side files looks for its graph under this lock, so that what one wrote
    // while the graph went is found here, and none comes after.
    const files::FolderLock held_folder(settings::data_directory());
    const auto removed = 1 + (entries.has_log ? 1 : 0) +
                         remove_side_entries(entries_of_graph(identity).side_entries);
    if (entries_of_graph(identity).side_entries.empty()) mark.clear();
    return {.deleted = identity, .files_removed = removed};
}

// ---- After a crash, as an earlier version's marks left it ----

/// The mark of an earlier version lists nothing. What its copy may have written is taken back
/// only while no graph has the name, whose side files those would become.
std::vector<fs::path> copied_by_an_earlier_version(const std::string& name) {
    if (files::occupied(data_file(name, ".db"))) return {};
    std::vector<fs::path> found;
    for (const auto suffix : SIDECAR_SUFFIXES) {
        const auto file = data_file(name, suffix);
        if (fs::is_regular_file(fs::symlink_status(file))) found.push_back(file);
    }
    return found;
}

/// What the copy wrote goes, since nobody was told that it was made; what others made under the
/// name stays.
void undo_copy(const std::string& copy) {
    if (remove_made(copied_by_an_earlier_version(copy)) == 0) return;
    console::line("[STARTUP CLEANUP]: Removed the unfinished copy {}.", copy);
}

/// A deletion whose database is still there had removed nothing, and is given up; one whose
/// database is gone cannot be given up, and is finished.
void finish_deletion(const std::string& name) {
    const auto entries = entries_of_graph(name);
    if (entries.has_database) return;
    remove_graph(entries.database);
    for (const auto& entry : entries.side_entries) fs::remove_all(entry);
    console::line("[STARTUP CLEANUP]: Finished deleting the identity {}.", name);
}

}  // namespace

void finish_interrupted_writes() {
    const std::lock_guard held(identity_files());
    COPIES.finish_earlier_abandoned(undo_copy);
    DELETIONS.finish_earlier_abandoned(finish_deletion);
    forget_persons_without_graphs();
}

void add_routes(http::Router& router) {
    router.post("/graph/duplicate", duplicate_graph);
    router.get("/personal-graphs", list_personal_graphs);
    router.remove("/identity/{name}", delete_identity);
}

}  // namespace velmora::web::identities
