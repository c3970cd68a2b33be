#include <array>
#include <string>
#include <vector>

#include "database/database.hpp"
#include "graph_store/group_members.hpp"
#include "support/clock.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/groups/group_record.hpp"
#include "web/groups/routes.hpp"

namespace velmora::web::groups {
namespace {

namespace fs = std::filesystem;

using graph_store::DeletedGroup;
using graph_store::LiveGroup;
using graph_store::NoGroupRecord;

struct GroupJoinRequest {
    std::string contributor_tag;
    std::string invite_code;

    static constexpr std::array REQUIRED{"contributor_tag", "invite_code"};
};
VELMORA_RECORD(GroupJoinRequest, contributor_tag, invite_code)

struct GroupLeaveRequest {
    std::string contributor_tag;
    std::string session_id;

    static constexpr std::array REQUIRED{"contributor_tag", "session_id"};
};
VELMORA_RECORD(GroupLeaveRequest, contributor_tag, session_id)

struct GroupJoined {
    bool ok = true;
    std::string group_name;
};
VELMORA_RECORD(GroupJoined, ok, group_name)

std::string required_tag(std::string_view tag) {
    return member_tag("contributor_tag", tag, "contributor_tag is required");
}

// ---- The roster ----

/// Reading a roster never creates a group's graph, even one that has just been deleted.
std::vector<std::string> contributors_of(const GroupName& group) {
    if (!fs::exists(group.database)) return {};
    // No members is an answer, and an unread graph is not one.
    return answering_failure([&] {
        const auto driver = get_existing_driver(group.database);
        return driver ? graph_store::project_contributors(*driver) : std::vector<std::string>{};
    });
}

Json live_roster(const GroupName& group, const LiveGroup& record) {
    const auto& removed = json::field(record.as_read, "removed_members").value();
    return {{"group_name", group.name},
            {"admin_tag", record.admin_tag},
            {"contributors", contributors_of(group)},
            {"removed_members", removed.is_object() ? removed : Json::object()}};
}

Json deleted_roster(const GroupName& group, const DeletedGroup& tombstone) {
    return {{"group_name", group.name},
            {"status", "deleted"},
            {"deleted_at", tombstone.deleted_at ? Json(*tombstone.deleted_at) : Json()}};
}

/// Who is in the group and who has left it. It asks for no key: every action does.
Json get_group_roster(const http::Path<GroupPath>& path) {
    const GroupName group(path.group_name);
    const auto admin = group.load();
    if (const auto* live = std::get_if<LiveGroup>(&admin)) return live_roster(group, *live);
    if (const auto* deleted = std::get_if<DeletedGroup>(&admin)) {
        return deleted_roster(group, *deleted);
    }
    throw HttpError(404, NO_ADMIN_RECORD);
}

/// So that a page can refuse a wrong key before the first action.
Ok verify_group_admin(const http::Path<GroupPath>& path, const GroupAdminActionRequest& req) {
    std::ignore = administered_group(GroupName(path.group_name), req.admin_key);
    return {};
}

// ---- Joining and leaving ----

/// A removed member who joins again is active again; an active one changes nothing.
GroupJoined join_group(const http::Path<GroupPath>& path, const GroupJoinRequest& req) {
    const GroupName group(path.group_name);
    const auto held = graph_store::lock_group_admin();
    auto admin = group.load();
    if (std::holds_alternative<NoGroupRecord>(admin)) {
        throw HttpError(404, "No such group, or it predates the invite-code system");
    }
    auto* live = std::get_if<LiveGroup>(&admin);
    if (!live) throw HttpError(410, "This group was deleted");
    // Trimmed as at creation, so that a code pasted with a blank still opens the group.
    if (!live->accepts_invite_code(text::trim(req.invite_code))) {
        throw HttpError(403, "Incorrect invite code");
    }
    const auto tag = required_tag(req.contributor_tag);
    if (live->removed_members.erase(tag)) save(group, *live);
    return {.group_name = group.name};
}

bool is_own_session_on(const SessionIdentity& session, const std::string& tag,
                       const GroupName& group) {
    return text::trim(session.contributor_tag) == tag &&
           database::canonical_path(session.active_db) == database::canonical_path(group.database);
}

/// Recorded as a removal by the member themselves; it leaves them no notice. The session is looked
/// up only after the group and the tag, so it holds no session type.
Ok leave_group(const http::Path<GroupPath>& path, const GroupLeaveRequest& req) {
    const GroupName group(path.group_name);
    const auto held = graph_store::lock_group_admin();
    auto admin = group.load();
    auto* live = std::get_if<LiveGroup>(&admin);
    if (!live) throw HttpError(404, "No such group");
    const auto tag = required_tag(req.contributor_tag);
    if (!is_own_session_on(*Session::supply(req.session_id), tag, group)) {
        throw HttpError(403, "Only the member's own session on this group can leave it.");
    }
    live->removed_members.set(
        tag, {.removed_at = clock::now_ms() / 1000, .removed_by = tag, .self_removed = true});
    save(group, *live);
    return {};
}

}  // namespace

void add_membership_routes(http::Router& router) {
    router.get("/org/group/{group_name}/roster", get_group_roster);
    router.post("/org/group/{group_name}/verify-admin", verify_group_admin);
    router.post("/org/group/{group_name}/join", join_group);
    router.post("/org/group/{group_name}/leave", leave_group);
}

}  // namespace velmora::web::groups
