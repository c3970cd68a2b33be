#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "graph_store/group_admin.hpp"
#include "support/record.hpp"

/// How every group route finds its group. Only the statuses and texts of the refusals differ.
namespace velmora::web::groups {

inline constexpr std::string_view NO_ADMIN_RECORD = "No admin record for this group";

/// A route's path that names a group.
struct GroupPath {
    std::string group_name;
};
VELMORA_RECORD(GroupPath, group_name)

/// The body of an action that only the administrator may take.
struct GroupAdminActionRequest {
    std::string admin_key;

    static constexpr std::array REQUIRED{"admin_key"};
};
VELMORA_RECORD(GroupAdminActionRequest, admin_key)

/// A group as the path names it: the name after the group name rule, and its graph's file.
struct GroupName {
    std::string name;
    std::filesystem::path database;

    /// Throws 400 for a name too long to be a file's.
    explicit GroupName(std::string_view from_path);

    /// Missing, live or deleted. A record that cannot be read throws.
    graph_store::GroupAdmin load() const;
};

/// The tag of a member, trimmed, once it has passed the rule that every name passes
/// (`GraphName`), since it may become a party's graph; `when_empty` is the refusal of an empty one.
/// Throws 400.
std::string member_tag(std::string_view field, std::string_view tag, std::string_view when_empty);

/// The live record once `admin_key`, exactly as sent, has proved the administrator: else 404 for
/// a missing or deleted group and 403 for a wrong key. Hold `lock_group_admin` around it and the
/// save when the record is to change.
graph_store::LiveGroup administered_group(const GroupName& group, std::string_view admin_key);

/// Saves under the group's name; a failure throws.
void save(const GroupName& group, const graph_store::LiveGroup& record);

}  // namespace velmora::web::groups
