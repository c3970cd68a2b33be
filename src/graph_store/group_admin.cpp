/*
 * Keeps a group's administration record as a JSON file in the data directory, with only salted
 * hashes of the admin key and invite code. Loading tells a live group from a tombstone by the
 * status field, and saving a live group merges its fields into the JSON that it was loaded from.
 * Founding a group and rotating its code change a record in memory only, so the caller has to save
 * it. Neither loading nor saving takes the folder lock, which is left to whoever does both.
 */
#include "graph_store/group_admin.hpp"

#include <algorithm>
#include <type_traits>

#include "settings/settings.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/text.hpp"

namespace velmora::graph_store {
namespace {

constexpr std::size_t SALT_DIGITS = 16;
constexpr std::size_t ADMIN_KEY_DIGITS = 32;
constexpr std::size_t INVITE_CODE_DIGITS = 8;

bool matches(std::string_view candidate, std::string_view salt, std::string_view hash) {
    // Founding a group with a blank invite code stores the hash of an empty secret, so an empty
    // candidate has to be refused before the hashes are compared.
    return !candidate.empty() &&
           crypto::constant_time_equal(hash_group_secret(candidate, salt), hash);
}

Failure damaged(const std::filesystem::path& file, std::string_view why) {
    return {fmt::format("The group record {} is damaged: {}", file.filename().string(), why)};
}

template <class Kind>
Result<GroupAdmin> decode_as(const Json& value, const std::filesystem::path& file) {
    auto record = json::decode<Kind>(value);
    if (!record) return damaged(file, record.error().message);
    // Only a live group carries the JSON on; a tombstone has no such field.
    if constexpr (std::is_same_v<Kind, LiveGroup>) record->as_read = value;
    return std::move(*record);
}

Status write_record(std::string_view group_name, const Json& record) {
    return files::write_atomically(group_admin_sidecar_path(group_name),
                                   json::dump(record, {.indent = 2}));
}

/// Known keys keep their places, new ones follow, and unknown ones stay.
Json merged_into(Json stored, const Json& fields) {
    if (!stored.is_object()) stored = Json::object();
    for (const auto& [key, value] : fields.items()) stored[key] = value;
    return stored;
}

}  // namespace

bool LiveGroup::accepts_admin_key(std::string_view candidate) const {
    return matches(candidate, salt, admin_key_hash);
}

bool LiveGroup::accepts_invite_code(std::string_view candidate) const {
    return matches(candidate, salt, invite_code_hash);
}

std::string sanitize_group_name(std::string_view group_name) {
    return text::ascii_name(group_name);
}

// Trimming has to come first: " team " becomes "team", where sanitising alone would give "_team_".
std::string normalize_group_name(std::string_view group_name) {
    return sanitize_group_name(text::trim(group_name));
}

// Names that sanitise alike share one file: "my group" and "my-group" both lead to
// "my_group_admin.json".
std::filesystem::path group_admin_sidecar_path(std::string_view group_name) {
    return settings::data_directory() /
           (sanitize_group_name(group_name) + std::string(GROUP_ADMIN_SUFFIX));
}

Result<GroupAdmin> load_group_admin(std::string_view group_name) {
    const auto file = group_admin_sidecar_path(group_name);
    const auto read = files::read(file);
    if (!read) return read.error();
    // A missing file is a successful read without content; the empty text then fails to parse and
    // ends as no record.
    const auto content = read->value_or("");
    // Checked before parsing, so that bad bytes count as damage and not as a group without a
    // record.
    if (!text::is_valid_utf8(content)) return damaged(file, "it is not UTF-8 text");

    const auto value = json::parse(content);
    if (!value || !json::truthy(*value)) return NoGroupRecord{};
    // Any other status, or none, is decoded as a live group.
    const bool deleted = json::field(*value, "status").text() == DeletedGroup{}.status;
    return deleted ? decode_as<DeletedGroup>(*value, file) : decode_as<LiveGroup>(*value, file);
}

Status save_group_admin(std::string_view group_name, const LiveGroup& record) {
    return write_record(group_name, merged_into(record.as_read, json::encode(record)));
}

Status save_group_admin(std::string_view group_name, const DeletedGroup& record) {
    // Nothing is merged in, so the live group's salt and hashes leave the file with this write.
    return write_record(group_name, json::encode(record));
}

files::FolderLock lock_group_admin() {
    return files::FolderLock(settings::data_directory());
}

std::string hash_group_secret(std::string_view secret, std::string_view salt) {
    // The order and the lack of a separator are part of the stored format: changing either would
    // make existing hashes stop matching.
    return crypto::sha256_hex(std::string(salt).append(secret));
}

// The code is trimmed before it is hashed, but candidates are later hashed as given: a group
// founded with " abc " accepts "abc" and refuses " abc ".
FoundedGroup found_group(std::string_view group_name, std::string_view admin_tag,
                         std::string_view invite_code) {
    const auto salt = crypto::random_hex(SALT_DIGITS);
    const auto admin_key = crypto::random_hex(ADMIN_KEY_DIGITS);
    return {
        .record = {.group_name = sanitize_group_name(group_name),
                   .admin_tag = text::trim(admin_tag),
                   .salt = salt,
                   .admin_key_hash = hash_group_secret(admin_key, salt),
                   .invite_code_hash = hash_group_secret(text::trim(invite_code), salt),
                   .created_at = clock::now_ms() / 1000},
        .admin_key = admin_key,
    };
}

std::string rotate_invite_code(LiveGroup& record) {
    auto invite_code = crypto::random_hex(INVITE_CODE_DIGITS);
    // The salt stays, because the admin key's hash depends on it too.
    record.invite_code_hash = hash_group_secret(invite_code, record.salt);
    return invite_code;
}

}  // namespace velmora::graph_store
