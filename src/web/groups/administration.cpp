#include <array>
#include <string>
#include <vector>

#include "database/database.hpp"
#include "engine/groups/notifications.hpp"
#include "graph_store/contributor_index.hpp"
#include "graph_store/group_members.hpp"
#include "graph_store/unfinished.hpp"
#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/core/files/graph_entries.hpp"
#include "web/core/files/side_file.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/groups/group_record.hpp"
#include "web/groups/routes.hpp"

namespace velmora::web::groups {
namespace {

namespace fs = std::filesystem;

using graph_store::DeletedGroup;
using graph_store::LiveGroup;
using graph_store::NoGroupRecord;

constexpr std::string_view GROUP_EXISTS = "A group with this name already exists";

/// Groups being made. A name marked here is taken, though its graph and its record may not be there
/// yet.
constexpr const auto& GROUP_CREATIONS = graph_store::GROUP_CREATIONS;

std::int64_t now_seconds() {
    return clock::now_ms() / 1000;
}

// ---- Listing ----

struct GroupListing {
    std::string group;
    std::vector<std::string> contributors;
};
VELMORA_RECORD(GroupListing, group, contributors)

struct Groups {
    std::vector<GroupListing> groups;
};
VELMORA_RECORD(Groups, groups)

/// From what is recorded of the graph while that is current. A graph that cannot be read, or has
/// gone since the scan, is left out.
std::optional<std::vector<std::string>> contributors_of(
    const fs::path& graph, const graph_store::ContributorIndex& index) {
    if (auto recorded = index.current(graph)) return recorded;
    auto read = attempt([&] {
        const auto driver = get_existing_driver(graph);
        return driver ? graph_store::project_contributors(*driver) : std::vector<std::string>{};
    });
    if (!read) return std::nullopt;
    return std::move(*read);
}

/// A graph counts as a group once two people have written to it, with a record or without.
Groups list_groups() {
    const auto index = graph_store::ContributorIndex::load();
    Groups listed;
    for (const auto& entry : entries_of(settings::data_directory())) {
        const auto& graph = entry.path();
        const auto name = graph.stem().string();
        if (graph.extension() != ".db" || !graph_store::may_be_a_group(name)) continue;
        const auto contributors = contributors_of(graph, index);
        if (contributors && contributors->size() >= 2)
            listed.groups.push_back({name, *contributors});
    }
    return listed;
}

// ---- Creation ----

struct GroupCreateRequest {
    std::string group_name;
    std::string creator_tag;
    std::string invite_code;

    static constexpr std::array REQUIRED{"group_name", "creator_tag", "invite_code"};
};
VELMORA_RECORD(GroupCreateRequest, group_name, creator_tag, invite_code)

struct GroupCreateResponse {
    std::string group_name;
    /// Shown this once: only its salted hash is kept.
    std::string admin_key;
};
VELMORA_RECORD(GroupCreateResponse, group_name, admin_key)

/// What the other makers refuse, and only then the group's own folding of other letters ("Café 1"
/// is "Caf__1"), whose result must be a new graph's name too.
void check_creation(const GroupName& group, const GroupCreateRequest& req) {
    constexpr std::string_view INVALID = "Invalid group name";
    // Demonstration copies are deleted at start, and the samples are copied to any visitor.
    if (group.name.starts_with("demo_")) throw HttpError(400, INVALID);
    const auto typed =
        graph_name_of(req.group_name, {.field = "group_name", .when_empty = INVALID});
    if (group.name.empty()) throw HttpError(400, INVALID);
    std::ignore = member_tag("creator_tag", req.creator_tag, "A creator tag is required");
    if (text::is_blank(req.invite_code)) throw HttpError(400, "An invite code is required");
    require_new_graph_name(typed);
    if (const auto folded = graph_name_of(group.name, {.field = "group_name"}); folded != typed) {
        require_new_graph_name(folded);
    }
}

/// The name, once nobody has it: of two creations at once, the second answers 409, and so does a
/// creation while another write has the name.
files::Mark claim_name(const GroupName& group) {
    const auto held = graph_store::lock_group_admin();
    if (fs::exists(group.database) || !std::holds_alternative<NoGroupRecord>(group.load())) {
        throw HttpError(409, GROUP_EXISTS);
    }
    auto mark = GROUP_CREATIONS.claim(group.name);
    if (!mark) refuse_name_being_written(group.name);
    // Neither is there, so both are the creation's to take back.
    mark->record(group.database);
    mark->record(graph_store::group_admin_sidecar_path(group.name));
    return std::move(*mark);
}

/// A group that nobody can administer or delete must not keep its name.
void give_up_name(const std::string& name) {
    const GroupName group(name);
    {
        const auto held = graph_store::lock_group_admin();
        if (std::holds_alternative<LiveGroup>(group.load())) {
            files::remove(graph_store::group_admin_sidecar_path(group.name)).or_throw();
        }
    }
    remove_graph(group.database);
}

/// The graph first and the record last, so that the group is there only once it is whole. Until the
/// record is saved the name is marked, and a crash before that is undone by the next start: nobody
/// has the admin key.
GroupCreateResponse create_group(const GroupCreateRequest& req) {
    const GroupName group(req.group_name);
    check_creation(group, req);
    auto mark = claim_name(group);
    auto founded = graph_store::found_group(group.name, req.creator_tag, req.invite_code);
    try {
        graph_store::initialize_manifold_schema_kuzu(get_driver(group.database));
        const auto held = graph_store::lock_group_admin();
        save(group, founded.record);
    } catch (const std::exception&) {
        std::ignore = attempt_aloud(
            fmt::format("[GROUP ADMIN]: the unfinished group {} could not be removed: ",
                        group.name),
            [&] {
                give_up_name(group.name);
                mark.clear();
            });
        throw;
    }
    mark.clear();
    return {.group_name = group.name, .admin_key = std::move(founded.admin_key)};
}

// ---- Removing a member ----

struct GroupRemoveMemberRequest {
    std::string admin_key;
    std::string reason;

    static constexpr std::array REQUIRED{"admin_key"};
};
VELMORA_RECORD(GroupRemoveMemberRequest, admin_key, reason)

struct MemberRemoved {
    bool ok = true;
    std::string removed;
};
VELMORA_RECORD(MemberRemoved, ok, removed)

/// The member's nodes stay; the rights test stops counting them, and they are told at their next
/// session.
struct MemberPath {
    std::string group_name;
    std::string tag;
};
VELMORA_RECORD(MemberPath, group_name, tag)

MemberRemoved remove_group_member(const http::Path<MemberPath>& path,
                                  const GroupRemoveMemberRequest& req) {
    const GroupName group(path.group_name);
    const auto member = text::trim(path.tag);
    require_printable("tag", member);
    const auto reason = text::trim(req.reason);
    std::string admin_tag;
    {
        const auto held = graph_store::lock_group_admin();
        auto record = administered_group(group, req.admin_key);
        if (member == record.admin_tag) {
            throw HttpError(400,
                            "The admin cannot remove themselves this way — delete the group, or "
                            "hand the admin key to someone else first");
        }
        record.removed_members.set(
            member,
            {.removed_at = now_seconds(), .removed_by = record.admin_tag, .reason = reason});
        save(group, record);
        admin_tag = record.admin_tag;
    }
    // The removal stands whatever becomes of its notice.
    const auto heading = fmt::format("[GROUP ADMIN]: removal notification failed for {}: ", member);
    std::ignore = attempt_aloud(heading, [&] {
        engine::groups::notify_group_removal(get_driver(group.database), member, admin_tag, reason);
    });
    return {.removed = member};
}

// ---- Tags and the invite code ----

struct GroupReassignTagRequest {
    std::string admin_key;
    std::string old_tag;
    std::string new_tag;

    static constexpr std::array REQUIRED{"admin_key", "old_tag", "new_tag"};
};
VELMORA_RECORD(GroupReassignTagRequest, admin_key, old_tag, new_tag)

struct TagReassigned {
    bool ok = true;
    std::string old_tag;
    std::string new_tag;
};
VELMORA_RECORD(TagReassigned, ok, old_tag, new_tag)

struct InviteRotated {
    bool ok = true;
    /// Shown this once.
    std::string invite_code;
};
VELMORA_RECORD(InviteRotated, ok, invite_code)

/// For a mistyped or doubled tag. The group's record and other nodes keep the old one.
TagReassigned reassign_group_tag(const http::Path<GroupPath>& path,
                                 const GroupReassignTagRequest& req) {
    const GroupName group(path.group_name);
    std::ignore = administered_group(group, req.admin_key);
    TagReassigned done{.old_tag = text::trim(req.old_tag), .new_tag = text::trim(req.new_tag)};
    if (done.old_tag.empty() || done.new_tag.empty()) {
        throw HttpError(400, "old_tag and new_tag are required");
    }
    std::ignore = member_tag("new_tag", done.new_tag, "old_tag and new_tag are required");
    answering_failure([&] {
        graph_store::reassign_contributor_tag(get_driver(group.database), done.old_tag,
                                              done.new_tag);
    });
    return done;
}

/// The old code stops working at once; members stay members.
InviteRotated rotate_group_invite(const http::Path<GroupPath>& path,
                                  const GroupAdminActionRequest& req) {
    const GroupName group(path.group_name);
    const auto held = graph_store::lock_group_admin();
    auto record = administered_group(group, req.admin_key);
    InviteRotated done{.invite_code = graph_store::rotate_invite_code(record)};
    save(group, record);
    return done;
}

// ---- Deletion ----

struct GroupDeleted {
    bool ok = true;
    std::string group_name;
    std::size_t files_archived = 0;
};
VELMORA_RECORD(GroupDeleted, ok, group_name, files_archived)

fs::path archived_name(const fs::path& archive, std::int64_t deleted_at, const fs::path& entry) {
    return archive / fmt::format("{}_{}", deleted_at, entry.filename().string());
}

/// Whatever cannot be moved stays where it is, uncounted.
std::size_t archive_side_entries(const fs::path& archive, std::int64_t deleted_at,
                                 const std::vector<fs::path>& entries) {
    std::size_t moved = 0;
    for (const auto& entry : entries) {
        // A file made under the name since the deletion never replaces the one archived then.
        const auto target = archived_name(archive, deleted_at, entry);
        if (files::occupied(target)) continue;
        std::error_code failed;
        fs::rename(entry, target, failed);
        if (!failed) ++moved;
    }
    return moved;
}

/// The graph and then the side entries, as they are once the graph is gone, so that what a request
/// wrote meanwhile goes with them: a write of side files looks for its graph under the same lock.
/// The graph may be in the archive already, when a crash came between its copy and the removal of
/// the original, or after its move.
std::size_t archive_group_files(const fs::path& archive, std::int64_t deleted_at,
                                const GraphEntries& entries) {
    std::size_t archived = 0;
    const auto target = archived_name(archive, deleted_at, entries.database);
    if (entries.has_database) {
        answering_failure([&] {
            if (fs::exists(target)) return database::remove_database(entries.database);
            database::move_database(entries.database, target);
        });
        archived = 1 + (entries.has_log ? 1 : 0);
    } else if (entries.has_log && fs::exists(target)) {
        // The graph is in the archive with its log, and only the original's log was left.
        answering_failure([&] { database::remove_database(entries.database); });
    }
    note_graph_deleted(entries.database);
    const files::FolderLock held(settings::data_directory());
    const auto side_entries = entries_of_graph(entries.database.stem().string()).side_entries;
    return archived + archive_side_entries(archive, deleted_at, side_entries);
}

/// The tombstone comes first, so that nothing can recreate the graph between its move and the
/// record's change; it gives way to the live record again if the graph cannot be moved.
GroupDeleted delete_group(const http::Path<GroupPath>& path, const GroupAdminActionRequest& req) {
    const GroupName group(path.group_name);
    const auto archive = deleted_groups_folder();
    LiveGroup record;
    const auto deleted_at = now_seconds();
    GraphEntries entries;
    {
        const auto held = graph_store::lock_group_admin();
        record = administered_group(group, req.admin_key);
        // Before letting go of the graph, which may fold its log into it.
        entries = entries_of_graph(group.name);
        forget_graph(group.database);
        fs::create_directories(archive);
        graph_store::save_group_admin(group.name, DeletedGroup{.group_name = group.name,
                                                               .deleted_at = deleted_at,
                                                               .deleted_by = record.admin_tag})
            .or_throw();
    }

    std::size_t archived = 0;
    try {
        archived = archive_group_files(archive, deleted_at, entries);
    } catch (const std::exception&) {
        const auto held = graph_store::lock_group_admin();
        save(group, record);
        throw;
    }
    return {.group_name = group.name, .files_archived = archived};
}

/// The group's name when the file is its record.
std::optional<std::string> group_of_record(const fs::path& file) {
    const auto name = file.filename().string();
    const auto suffix = graph_store::GROUP_ADMIN_SUFFIX;
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return std::nullopt;
    return name.substr(0, name.size() - suffix.size());
}

void finish_deletion(std::string_view name) {
    const GroupName group(name);
    const auto admin = group.load();
    const auto* deleted = std::get_if<DeletedGroup>(&admin);
    // A tombstone without a time is not this service's, and its graph is left as it is.
    if (!deleted || !deleted->deleted_at) return;
    const auto entries = entries_of_graph(group.name);
    if (!entries.has_database && !entries.has_log && entries.side_entries.empty()) return;
    const auto archive = deleted_groups_folder();
    fs::create_directories(archive);
    const auto archived = archive_group_files(archive, *deleted->deleted_at, entries);
    if (archived == 0) return;
    console::line("[GROUP ADMIN]: Finished deleting the group {}, which a crash interrupted ({} "
                  "file(s) archived).",
                  group.name, archived);
}

}  // namespace

void finish_interrupted_writes() {
    GROUP_CREATIONS.finish_earlier_abandoned([](const std::string& name) {
        give_up_name(name);
        console::line("[GROUP ADMIN]: Removed the group {}, whose creation a crash interrupted.",
                      name);
    });
    const auto held = graph_store::lock_group_admin();
    for (const auto& entry : entries_of(settings::data_directory())) {
        const auto group = group_of_record(entry.path());
        if (!group) continue;
        std::ignore = attempt_aloud(
            fmt::format("[GROUP ADMIN]: The deletion of {} stays unfinished: ", *group),
            [&] { finish_deletion(*group); });
    }
}

void add_administration_routes(http::Router& router) {
    router.get("/session/groups", list_groups);
    router.post("/org/group/create", create_group);
    router.post("/org/group/{group_name}/members/{tag}/remove", remove_group_member);
    router.post("/org/group/{group_name}/reassign-tag", reassign_group_tag);
    router.post("/org/group/{group_name}/rotate-invite", rotate_group_invite);
    router.remove("/org/group/{group_name}", delete_group);
}

}  // namespace velmora::web::groups
