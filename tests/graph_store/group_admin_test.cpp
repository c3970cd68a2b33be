/*
 * Saves group records to a sidecar file in the data directory, loads them back, and checks both
 * the text on disk and the value read. Loading yields a live group, a deleted one or no record, or
 * else it fails, and the tests keep these outcomes apart. They share the name "team" and so one
 * file; the last test expects no record before it writes one, so it needs a data directory without
 * leftovers.
 */
#include "graph_store/group_admin.hpp"

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"

namespace velmora::graph_store {
namespace {

TEST(GroupAdmin, NamesAreReplacedCharacterByCharacter) {
    // The é is two bytes in UTF-8 but gives one underscore, so whole characters are replaced, not
    // bytes.
    EXPECT_EQ(sanitize_group_name("Café"), "Caf_");
    // Two dots and a slash become three underscores, which keeps the path directly inside the data
    // directory.
    EXPECT_EQ(group_admin_sidecar_path("../My Team!"),
              settings::data_directory() / "___My_Team__admin.json");
}

TEST(GroupAdmin, SecretsAreKeptOnlyAsSaltedHashes) {
    EXPECT_EQ(hash_group_secret("c", "ab"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // The admin key is returned in clear beside the record, because the saved file no longer
    // reveals it.
    auto [record, admin_key] = found_group("team", "ann", " open sesame ");
    record.removed_members.set("Zoë", {.removed_by = "ann"});
    save_group_admin("team", record).or_throw();
    const auto file = group_admin_sidecar_path("team");
    EXPECT_THAT(kit::read_file(file), testing::Not(testing::HasSubstr(admin_key)));
    EXPECT_EQ(status(file).permissions(), std::filesystem::perms(0600));

    auto loaded = std::get<LiveGroup>(load_group_admin("team").value());
    EXPECT_EQ(loaded.removed_members.at("Zoë").removed_by, "ann");
    EXPECT_TRUE(loaded.accepts_admin_key(admin_key));
    EXPECT_FALSE(loaded.accepts_admin_key("open sesame"));
    EXPECT_TRUE(loaded.accepts_invite_code("open sesame"));
    // The code was trimmed when the group was founded, but a code offered later is compared as
    // given.
    EXPECT_FALSE(loaded.accepts_invite_code(" open sesame "));

    // Rotation changes the record in place and returns the new code, so the old one fails from
    // here on.
    EXPECT_TRUE(loaded.accepts_invite_code(rotate_invite_code(loaded)));
    EXPECT_FALSE(loaded.accepts_invite_code("open sesame"));
    // An empty code means that the group has none; offering an empty code must not match that.
    EXPECT_FALSE(found_group("team", "ann", "").record.accepts_invite_code(""));
}

TEST(GroupAdmin, ATombstoneHasItsExactForm) {
    save_group_admin("team",
                     DeletedGroup{.group_name = "team", .deleted_at = 7, .deleted_by = "Zoë"})
        .or_throw();
    EXPECT_EQ(kit::read_file(group_admin_sidecar_path("team")), R"({
  "group_name": "team",
  "status": "deleted",
  "deleted_at": 7,
  "deleted_by": "Zo\u00eb"
})");
    EXPECT_EQ(std::get<DeletedGroup>(load_group_admin("team").value()).deleted_at, 7);
}

TEST(GroupAdmin, AChangeKeepsWhatItDoesNotKnowWhereItWas) {
    kit::write_file(group_admin_sidecar_path("team"), R"({"note": "from elsewhere",
        "group_name": "team", "salt": "ab", "invite_code_hash": "old", "removed_members": {}})");
    auto record = std::get<LiveGroup>(load_group_admin("team").value());
    std::ignore = rotate_invite_code(record);
    save_group_admin("team", record).or_throw();
    const auto saved = json::parse(kit::read_file(group_admin_sidecar_path("team"))).value();
    // Unknown keys keep their position too: "note" came first in the file and still does after
    // saving.
    EXPECT_EQ(saved.begin().key(), "note");
    EXPECT_EQ(saved.at("note"), "from elsewhere");
    EXPECT_NE(saved.at("invite_code_hash"), "old");

    kit::write_file(group_admin_sidecar_path("team"), R"({"status": "deleted"})");
    EXPECT_EQ(std::get<DeletedGroup>(load_group_admin("team").value()).deleted_at, std::nullopt);
}

TEST(GroupAdmin, TellsNoRecordFromAnUnreadableOne) {
    EXPECT_TRUE(std::holds_alternative<NoGroupRecord>(load_group_admin("team").value()));
    // Empty values and JSON that was cut short count as no record at all.
    for (const auto* content : {"{}", "null", "[]", "0", R"({"group_name": "te)"}) {
        kit::write_file(group_admin_sidecar_path("team"), content);
        EXPECT_TRUE(std::holds_alternative<NoGroupRecord>(load_group_admin("team").value()))
            << content;
    }
    // Invalid UTF-8, a filled array and a field of the wrong type are failures instead, so a
    // caller can't mistake them for a missing group.
    for (const auto* content : {"{\"salt\": \"\xff\"}", "[1]", R"({"removed_members": 3})"}) {
        kit::write_file(group_admin_sidecar_path("team"), content);
        EXPECT_FALSE(load_group_admin("team").ok()) << content;
    }
}

}  // namespace
}  // namespace velmora::graph_store
