#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/transcript.hpp"
#include "sessions/identity.hpp"
#include "support/record.hpp"
#include "support/result.hpp"
#include "web/core/files/side_file.hpp"

namespace velmora::web {

/// One file of an archive folder.
struct Archive {
    std::string archived_at;
    /// Keeps it from being removed for its age.
    bool favourite = false;
    int turn_count = 0;
    std::string opening_line;
    std::string title;
    /// Of Reflect only.
    Omittable<int> proposals_found;
    engine::Transcript history;
};
VELMORA_RECORD(Archive, archived_at, favourite, turn_count, opening_line, title, proposals_found,
               history)

/// What a listing shows of one archive: all but its history.
/// One archive as a listing shows it: each value copied from the file whatever its type, since
/// a file may have been written by hand, and the default where the file lacks it.
struct ArchiveEntry {
    std::string filename;
    Json archived_at = "";
    Json title = "";
    Json opening_line = "";
    Json turn_count = 0;
    Json favourite = false;
};
VELMORA_RECORD(ArchiveEntry, filename, archived_at, title, opening_line, turn_count, favourite)

/// The answer that lists a mode's archives.
struct ArchiveListing {
    std::vector<ArchiveEntry> sessions;
};
VELMORA_RECORD(ArchiveListing, sessions)

/// The answer to starring an archive or taking its star away.
struct FavouriteMark {
    bool favourite = false;
};
VELMORA_RECORD(FavouriteMark, favourite)

/// A graph's live conversation, and the archive that it belongs in: the one that it was reopened
/// from, or the one that a close is writing it into. Both are kept in one file, so that they never
/// part, whenever a crash comes. A conversation without an archive is stored as its list of
/// messages, as every older file holds it.
struct LiveConversation {
    engine::Transcript history;
    /// A file name of the archive folder.
    std::string archive;

    /// A list of messages, or a map of "history" and "archive".
    static Result<LiveConversation> read(const Json& stored);
    Json write() const;

    bool operator==(const LiveConversation&) const = default;
};

struct ArchiveOptions {
    /// The archive that the conversation was reopened from, which it replaces while the
    /// conversation still begins as the archive does. Else the one that the live file names.
    std::string filename_override;
    int proposals_found = 0;
    /// The session whose request writes it, after the model has named the conversation: nothing is
    /// written once its graph is gone, as `SessionGraphLock` says.
    const sessions::SessionIdentity* writer = nullptr;
};

/// How one mode keeps a graph's live conversation and its past ones. Failures are thrown, as for
/// any side file.
struct ConversationStore {
    JsonSideFile<LiveConversation> live;
    SideFile folder;
    engine::Speaker person;
    engine::Speaker voice;
    bool counts_proposals = false;

    /// The file of the folder that the last component of `filename` names. It need not exist.
    std::optional<std::filesystem::path> archive_path(std::string_view active_db,
                                                      std::string_view filename) const;

    /// Says whether there was such an archive.
    bool delete_archive(std::string_view active_db, std::string_view filename) const;

    /// By the model; failing that, the person's first words.
    std::string generate_conversation_title(const engine::Transcript& history) const;

    /// Writes nothing when the person never spoke. A new archive never replaces another. Each
    /// archive written removes the old ones, as `cleanup_old_archives` does.
    void archive(std::string_view active_db, const engine::Transcript& history,
                 const ArchiveOptions& options = {}) const;

    /// Archives the live conversation and then deletes it; after a failure it is still there. The
    /// live file names the archive before it is written, so that a close cut short and done again
    /// writes the same archive, never a second one.
    void clear(std::string_view active_db, const ArchiveOptions& options = {}) const;

    /// Archives the live conversation, as `clear` does, and puts the named archive's history in its
    /// place, which a later `clear` writes back into that archive. Fails, changing nothing, when
    /// the archive is missing or not JSON.
    Result<engine::Transcript> reopen(std::string_view active_db, std::string_view filename,
                                      const ArchiveOptions& options = {}) const;

    /// Removes the archives last written more than `days` ago, but for favourites and those that
    /// cannot be read. One that cannot be removed stays. Never for a reading: a page that only
    /// looks, or a foreign page's image, must not delete anything.
    void cleanup_old_archives(std::string_view active_db, int days = 90) const;

    /// The archives of the folder, the latest archived first. A file that is not an archive, or
    /// cannot be read, is left out.
    std::vector<ArchiveEntry> list_archives(std::string_view active_db) const;

    /// The file that the last component of `filename` names, as stored. Fails when it is missing
    /// or not JSON.
    Result<Json> read_archive(std::string_view active_db, std::string_view filename) const;
    /// The same, and fails also for JSON that is not an archive.
    Result<Json> read_envelope(std::string_view active_db, std::string_view filename) const;

    /// Stars an archive or takes its star away, and gives the new flag. Every other key stays as
    /// stored.
    Result<bool> toggle_favourite(std::string_view active_db, std::string_view filename) const;

    /// Deletes the live conversation and every archive. It throws when one is left, after trying
    /// all.
    void purge(std::string_view active_db) const;
};

inline constexpr ConversationStore REFLECT_STORE{
    .live = JsonSideFile<LiveConversation>("_reflect.json"),
    .folder = SideFile("_reflect_archive"),
    .person = {engine::PERSON_ROLE, "Person"},
    .voice = {engine::PHILOSOPHER_ROLE, "Philosopher"},
    .counts_proposals = true,
};

inline constexpr ConversationStore CHAT_STORE{
    .live = JsonSideFile<LiveConversation>("_chat.json"),
    .folder = SideFile("_chat_archive"),
    .person = {engine::USER_ROLE, "Person"},
    .voice = {"assistant", "Guide"},
};

}  // namespace velmora::web
