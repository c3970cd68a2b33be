#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "support/files.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

/// The administration record that lies beside a group's graph. Its times are whole seconds since
/// the epoch, and it holds no secret in the clear.
namespace velmora::graph_store {

/// A removal is soft: the member's nodes stay in the graph and only stop counting.
struct MemberRemoval {
    std::int64_t removed_at = 0;
    std::string removed_by;
    bool self_removed = false;
    std::string reason;
};
VELMORA_RECORD(MemberRemoval, removed_at, removed_by, self_removed, reason)

struct LiveGroup {
    std::string group_name;
    std::string admin_tag;
    std::string salt;
    std::string admin_key_hash;
    std::string invite_code_hash;
    std::int64_t created_at = 0;
    /// By contributor tag.
    OrderedMap<std::string, MemberRemoval> removed_members;
    /// The record as it was loaded, keys unknown to this struct included. Saving writes those back
    /// where they were, so that a change keeps what it does not know of.
    Json as_read = Json::object();

    /// The candidate counts exactly as given, and an empty one never matches.
    bool accepts_admin_key(std::string_view candidate) const;
    bool accepts_invite_code(std::string_view candidate) const;
};
VELMORA_RECORD(LiveGroup, group_name, admin_tag, salt, admin_key_hash, invite_code_hash, created_at,
               removed_members)

/// The tombstone that keeps a deleted group's name and graph from being silently used again.
struct DeletedGroup {
    std::string group_name;
    std::string status = "deleted";
    /// Absent in a tombstone that some other writer left.
    std::optional<std::int64_t> deleted_at;
    std::string deleted_by;
};
VELMORA_RECORD(DeletedGroup, group_name, status, deleted_at, deleted_by)

/// The name is wrong, or the graph is older than group administration.
struct NoGroupRecord {};

using GroupAdmin = std::variant<NoGroupRecord, LiveGroup, DeletedGroup>;

/// Each character but an ASCII letter, digit or "_" becomes one "_". Nothing is trimmed.
std::string sanitize_group_name(std::string_view group_name);
/// The group's name as a client's text gives it: trimmed, then sanitised.
std::string normalize_group_name(std::string_view group_name);
/// What the record's file adds to the group's name.
inline constexpr std::string_view GROUP_ADMIN_SUFFIX = "_admin.json";
std::filesystem::path group_admin_sidecar_path(std::string_view group_name);

/// A missing file, invalid JSON and an empty value are no record. A file that cannot be read, is
/// not UTF-8 or holds something other than a record is a failure.
Result<GroupAdmin> load_group_admin(std::string_view group_name);

/// Replaces the file atomically.
Status save_group_admin(std::string_view group_name, const LiveGroup& record);
Status save_group_admin(std::string_view group_name, const DeletedGroup& record);

/// Hold it from the load to the save of a change, or one of two changes is lost.
[[nodiscard]] files::FolderLock lock_group_admin();

/// SHA-256 of the salt and then the secret, in hexadecimal.
std::string hash_group_secret(std::string_view secret, std::string_view salt);

struct FoundedGroup {
    LiveGroup record;
    /// To be shown once; it cannot be had from the record.
    std::string admin_key;
};

/// A record with a fresh salt and admin key, not yet saved. The tag and the code are trimmed.
FoundedGroup found_group(std::string_view group_name, std::string_view admin_tag,
                         std::string_view invite_code);

/// Puts the hash of a fresh invite code into the record, and returns the code.
std::string rotate_invite_code(LiveGroup& record);

}  // namespace velmora::graph_store
