#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/descriptor.hpp"
#include "support/result.hpp"

/// Files that survive a crash. Whatever is created here, folders included, is for its owner only.
/// Never use these on a database file: closing one drops the engine's lock on it.
namespace velmora::files {

using Path = std::filesystem::path;

/// Whether a link in place of the file itself is followed. The folders on the way always are.
enum class FinalLink { Follow, Refuse };

/// The file's bytes, or no bytes when it does not exist. A file that cannot be read is a failure,
/// never an empty one, and so is a link that is refused.
Result<std::optional<std::string>> read(const Path& file, FinalLink link = FinalLink::Follow);

/// Readers, and whoever comes after a crash, see the old content or the new, never a mixture.
/// Missing folders are created. A link in place of the file is replaced, never written through.
Status write_atomically(const Path& file, std::string_view content);

/// Adds to the end of the file, through a copy and under the folder's lock: after a crash the file
/// holds the whole addition or none of it.
Status append(const Path& file, std::string_view content, FinalLink link = FinalLink::Follow);

/// Removes the drafts that `write_atomically` leaves when a crash cuts it short, in the folder and
/// those below it, links not followed; a draft that a writer of any process still holds stays.
/// Nothing else is touched. Says how many went; a folder that cannot be read has none.
std::size_t remove_abandoned_drafts(const Path& folder);
/// Walks `folder` and everything below it, skipping what it may not read, and returns how many
/// entries `remove` said that it removed.
std::size_t remove_each(const Path& folder,
                        const std::function<bool(const std::filesystem::directory_entry&)>& remove);

/// A file that does not exist is removed already.
Status remove(const Path& file);

Status create_private_directories(const Path& folder);

/// Takes from other users every right to the folder, which is left as 0700. True when they had any.
Result<bool> make_private(const Path& folder);

/// For the rest of the process, whatever it creates, a database's own files included, is for its
/// owner only. Each program calls it first, before it opens any file.
void keep_new_files_private();

/// Makes the creation, renaming or removal of the folder's entries durable.
Status sync_directory(const Path& folder);

/// Excludes other threads and other Velmora processes that lock the same folder, which is created
/// when missing. A thread may nest it. Hold it for a read-change-write, never across a model call.
/// Throws `std::runtime_error` when the folder cannot be locked.
class FolderLock {
public:
    explicit FolderLock(const Path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    struct State;
    static State& state_of(const Path& folder);

    State& state_;
};

/// A file whose presence says that a write of several steps is under way. Its writer holds it from
/// its creation to its removal, so that whoever looks after a crash, in this process or another,
/// takes only the marks whose writers are gone. The mark also lists what its write made, so that
/// an undo takes exactly that: the writer records each entry before it makes it. Throws
/// `std::runtime_error` when the mark cannot be made, held, written or removed.
class Mark {
public:
    /// Makes the mark, with its folders, durably, and holds it; waits while another holds it.
    explicit Mark(const Path& file);
    /// Lets go of it. The mark stays unless `clear` has removed it, so that a write that failed
    /// half way is taken up again like one that a crash cut short.
    ~Mark() = default;
    Mark(Mark&&) noexcept = default;
    Mark& operator=(Mark&&) = delete;

    /// Durably adds `entry` to what the write made, before the write makes it. Record only what the
    /// write itself writes: what was there and stays as it was is another's, which an undo must
    /// not take.
    void record(const Path& entry);

    /// What was recorded, in order; an entry that a crash cut short is not among them.
    std::vector<Path> recorded() const;

    /// The steps are done.
    void clear();

    const Path& path() const { return file_; }

    /// Hands each mark of `folder` that nobody holds to `visit`, holding it meanwhile. A folder
    /// that is missing has none.
    static void for_each_abandoned(const Path& folder, const std::function<void(Mark&)>& visit);
    /// The same for the one mark at `file`, if it is there and nobody holds it.
    static void visit_if_abandoned(const Path& file, const std::function<void(Mark&)>& visit);

private:
    Mark(Path file, Descriptor held) : file_(std::move(file)), held_(std::move(held)) {}

    /// An entry that a crash cut short would run into the next that is recorded.
    void drop_torn_entry();

    Path file_;
    Descriptor held_;
};

/// Given the present content (none when there is no file), returns the new one, or nothing to leave
/// the file alone.
using Change = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

/// Reads, changes and atomically rewrites a file under its folder's lock.
Status update(const Path& file, const Change& change);

// ---- Paths ----

/// Replaces a leading "~" by the home folder.
Path expand_home(std::string_view path);

/// Where `name`, relative or absolute, leads from `folder` once ".." and links are followed,
/// provided that this lies strictly inside the folder. The file need not exist. Nothing for a name
/// that is empty, holds a NUL or ends in a broken link.
std::optional<Path> confine(const Path& folder, std::string_view name);

/// The path, unless it is a symbolic link, which is not to be followed: a folder of the data
/// directory in its place could lead out of it. Throws `ExpectedFailure`, whose sentence names the
/// path, for a link.
Path not_a_link(Path path);

/// Whether anything is at the path, a folder or a broken link included. A path that cannot be
/// looked at, such as one with too long a name, holds nothing.
bool occupied(const Path& path);

/// What is installed beside the programs: ../share/velmora, seen from the executable, or the folder
/// that `VELMORA_RESOURCES` names.
Path resource_directory();

}  // namespace velmora::files
