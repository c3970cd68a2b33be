/*
 * Reads, replaces and removes files so that a crash leaves either the old content or the new.
 * Writing goes through a locked draft beside the target, which is synced, renamed over it and made
 * durable by syncing the folder. `append` and `update` add a `FolderLock` around reading and
 * writing, so that changes made through them do not overwrite one another. A `Mark` is a locked
 * file of recorded paths; once its owner is gone, the lock is free and another process can find
 * the mark and visit it. Most failures are worded from `errno`, so it must survive until `cannot`
 * reads it.
 */
#include "support/files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "support/crypto.hpp"
#include "support/descriptor.hpp"
#include "support/environment.hpp"
#include "support/text.hpp"

namespace velmora::files {
namespace {

namespace fs = std::filesystem;

/// Describes `errno`.
Failure cannot(std::string_view verb, const Path& path) {
    // Read before anything else here can change `errno`. Callers likewise build the failure before
    // they clean up.
    const auto reason = std::generic_category().message(errno);
    return {fmt::format("Cannot {} {}: {}", verb, path.string(), reason)};
}

/// The system would cut a path short at a NUL, and so reach another file.
bool is_nameable(const Path& path) {
    if (path.native().find('\0') == std::string::npos) return true;
    // Set by hand, because no system call has failed and `cannot` needs a reason to give.
    errno = EINVAL;
    return false;
}

Descriptor open(const Path& path, int flags) {
    if (!is_nameable(path)) return Descriptor();
    // Close-on-exec matters for locks too: a program started meanwhile would otherwise inherit the
    // descriptor and keep its `flock` alive. New files are readable and writable by their owner
    // alone.
    return Descriptor(::open(path.c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR));
}

int flags_for(FinalLink link) {
    return link == FinalLink::Refuse ? O_NOFOLLOW : 0;
}

Path folder_of(const Path& file) {
    // A bare name such as "notes.txt" has an empty parent, which could not be opened as a folder.
    return file.has_parent_path() ? file.parent_path() : ".";
}

bool write_and_sync(const Descriptor& file, std::string_view content) {
    while (!content.empty()) {
        // One call may write only part of the content, or be interrupted before it writes any; the
        // loop goes on with what is left.
        const auto written = ::write(file.get(), content.data(), content.size());
        if (written < 0 && errno != EINTR) return false;
        if (written > 0) content.remove_prefix(static_cast<std::size_t>(written));
    }
    return ::fsync(file.get()) == 0;
}

constexpr std::string_view DRAFT_END = ".tmp";
constexpr std::size_t DRAFT_DIGITS = 16;

Path draft_beside(const Path& folder) {
    // The draft must share the target's folder, since a rename is atomic only within one file
    // system.
    return folder / fmt::format(".{}{}", crypto::random_hex(DRAFT_DIGITS), DRAFT_END);
}

bool is_draft_name(std::string_view name) {
    // A dot, 16 digits and ".tmp" make 21 characters. This must keep matching what `draft_beside`
    // produces, or leftovers are no longer recognised.
    if (name.size() != 1 + DRAFT_DIGITS + DRAFT_END.size()) return false;
    if (!name.starts_with('.') || !name.ends_with(DRAFT_END)) return false;
    const auto digits = name.substr(1, DRAFT_DIGITS);
    return std::ranges::all_of(
        digits, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// A draft is locked by its writer from its creation to its rename, so that the removal of
/// leftovers, here or in another process, never takes one that is being written. A draft removed
/// before its writer could lock it is given up for another.
Descriptor open_draft(const Path& draft) {
    while (true) {
        auto output = open(draft, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        if (!output) return output;
        struct stat found {};
        if (::flock(output.get(), LOCK_EX) != 0 || ::fstat(output.get(), &found) != 0) {
            ::unlink(draft.c_str());
            return Descriptor();
        }
        // Between the creation and the lock, a cleaner may have locked and unlinked the draft. The
        // link count is then 0 and the name is free again, so the next round can create it anew.
        if (found.st_nlink > 0) return output;
    }
}

/// Only a draft that no writer holds; a link or anything else is left alone.
bool remove_if_abandoned(const fs::directory_entry& entry) {
    std::error_code unreadable;
    if (!entry.is_regular_file(unreadable) || entry.is_symlink(unreadable)) return false;
    if (!is_draft_name(entry.path().filename().string())) return false;
    // `O_NONBLOCK` keeps the open from hanging if the entry has meanwhile been replaced by a FIFO.
    const auto draft = open(entry.path(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    // A lock that cannot be had at once belongs to a writer still at work, so the draft stays.
    if (!draft || ::flock(draft.get(), LOCK_EX | LOCK_NB) != 0) return false;
    if (::unlink(entry.path().c_str()) != 0) return false;
    std::ignore = sync_directory(entry.path().parent_path());
    return true;
}

/// The link's target, for a file that is a link and is to be followed.
Path followed(const Path& file, FinalLink link) {
    std::error_code unreadable;
    if (link == FinalLink::Refuse || !fs::is_symlink(file, unreadable)) return file;
    // Resolved beforehand because a rename onto the link would replace the link itself and leave
    // its target unchanged.
    return fs::weakly_canonical(file, unreadable);
}

}  // namespace

Result<std::optional<std::string>> read(const Path& file, FinalLink link) {
    const auto input = open(file, O_RDONLY | flags_for(link));
    // A missing file is a successful answer without content, distinct from both an empty file and
    // a failure.
    if (!input && errno == ENOENT) return std::nullopt;
    if (!input) return cannot("read", file);

    std::string content;
    std::array<char, 16384> block{};
    while (const auto count = ::read(input.get(), block.data(), block.size())) {
        if (count < 0 && errno != EINTR) return cannot("read", file);
        if (count > 0) content.append(block.data(), static_cast<std::size_t>(count));
    }
    return content;
}

// Takes no folder lock: of two concurrent writers, the last to rename wins. A change that depends
// on the present content belongs in `update` or `append`.
Status write_atomically(const Path& file, std::string_view content) {
    if (!is_nameable(file)) return cannot("write", file);
    const auto folder = folder_of(file);
    if (auto made = create_private_directories(folder); !made) return made;

    const auto draft = draft_beside(folder);
    // Stays open, and so locked, until the function returns; the rename therefore happens under
    // the lock.
    const auto output = open_draft(draft);
    if (!output || !write_and_sync(output, content) || ::rename(draft.c_str(), file.c_str()) != 0) {
        // Built before the unlink, which could overwrite `errno`.
        auto failure = cannot("write", file);
        ::unlink(draft.c_str());
        return failure;
    }
    return sync_directory(folder);
}

Status append(const Path& file, std::string_view content, FinalLink link) {
    const auto target = followed(file, link);
    // The optional lets the lock be constructed inside the lambda and still be held until the
    // function returns.
    std::optional<FolderLock> lock;
    if (auto locked = attempt([&] { lock.emplace(folder_of(target)); }); !locked) return locked;
    auto present = read(target, link);
    if (!present) return present.error();
    // The whole content is rewritten, so a crash cannot leave half of the addition in the file.
    return write_atomically(target, present->value_or("").append(content));
}

std::size_t remove_each(const Path& folder,
                        const std::function<bool(const fs::directory_entry&)>& remove) {
    std::size_t removed = 0;
    std::error_code unreadable;
    fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied,
                                           unreadable);
    // An error ends the walk early, and the count covers what was removed until then.
    for (const fs::recursive_directory_iterator end; !unreadable && entry != end;
         entry.increment(unreadable)) {
        if (remove(*entry)) ++removed;
    }
    return removed;
}

std::size_t remove_abandoned_drafts(const Path& folder) {
    return remove_each(folder, remove_if_abandoned);
}

Status remove(const Path& file) {
    if (is_nameable(file) && ::unlink(file.c_str()) == 0) return sync_directory(folder_of(file));
    // A file that is already gone counts as removed. A name with a NUL sets `EINVAL`, and so is
    // reported as a failure.
    if (errno == ENOENT) return {};
    return cannot("remove", file);
}

Status create_private_directories(const Path& folder) {
    if (!is_nameable(folder)) return cannot("create", folder);
    Path reached;
    for (const auto& name : folder) {
        // Grows one level at a time: "/a/b" is tried as "/", "/a" and "/a/b". Folders that exist
        // keep their permissions; new ones get 0700.
        reached /= name;
        std::error_code unreadable;
        if (fs::is_directory(reached, unreadable)) continue;
        if (::mkdir(reached.c_str(), S_IRWXU) == 0) continue;
        // Someone else may just have made it.
        auto failure = cannot("create", reached);
        if (!fs::is_directory(reached, unreadable)) return failure;
    }
    return {};
}

Result<bool> make_private(const Path& folder) {
    struct stat found {};
    if (!is_nameable(folder) || ::stat(folder.c_str(), &found) != 0)
        return cannot("protect", folder);
    // False means that nothing had to change. Mode 0750 has group bits set, so it becomes 0700 and
    // the answer is true.
    if ((found.st_mode & (S_IRWXG | S_IRWXO)) == 0) return false;
    if (::chmod(folder.c_str(), S_IRWXU) != 0) return cannot("protect", folder);
    return true;
}

void keep_new_files_private() {
    ::umask(S_IRWXG | S_IRWXO);
}

// A rename, creation or unlink is an entry in the folder, so it is sure to survive a crash only
// once the folder itself is synced.
Status sync_directory(const Path& folder) {
    const auto directory = open(folder, O_RDONLY | O_DIRECTORY);
    if (!directory || ::fsync(directory.get()) != 0) return cannot("sync", folder);
    return {};
}

// One per folder and process. The mutex keeps threads apart and the `flock` keeps processes apart;
// the mutex is recursive so that a thread can lock a folder it already holds.
struct FolderLock::State {
    std::recursive_mutex mutex;
    int depth = 0;
    /// Open, and locked against other processes, while `depth` is above zero.
    Descriptor directory;
};

FolderLock::State& FolderLock::state_of(const Path& folder) {
    static std::mutex mutex;
    static std::map<Path, State> states;

    create_private_directories(folder).or_throw();
    // Different spellings of one folder must share a state. `canonical` needs an existing path,
    // hence the creation first.
    const auto key = fs::canonical(folder);
    const std::scoped_lock lock(mutex);
    // The reference outlives the lock: a map's elements do not move when others are inserted, and
    // none is erased.
    return states[key];
}

FolderLock::FolderLock(const Path& folder) : state_(state_of(folder)) {
    std::unique_lock lock(state_.mutex);
    // Only the outermost lock opens the folder. A second `flock` through another descriptor would
    // wait for the first, even within this process.
    if (state_.depth == 0) {
        auto directory = open(folder, O_RDONLY | O_DIRECTORY);
        if (!directory || ::flock(directory.get(), LOCK_EX) != 0) {
            throw std::runtime_error(cannot("lock", folder).message);
        }
        state_.directory = std::move(directory);
    }
    ++state_.depth;
    // The mutex stays locked for the destructor to unlock, so a lock must be destroyed on the
    // thread that made it. Had the constructor thrown, `lock` would have unlocked it.
    lock.release();
}

FolderLock::~FolderLock() {
    // Closing the descriptor gives up the `flock`, and must come before the mutex lets another
    // thread in.
    if (--state_.depth == 0) state_.directory = Descriptor();
    state_.mutex.unlock();
}

namespace {

/// Whether the file is still in its folder: its writer may have removed it meanwhile.
bool is_linked(const Descriptor& file) {
    struct stat found {};
    return ::fstat(file.get(), &found) == 0 && found.st_nlink > 0;
}

/// Ends each entry that a mark records; no path holds it.
constexpr char RECORD_END = '\0';

}  // namespace

Mark::Mark(const Path& file) : file_(file) {
    create_private_directories(folder_of(file)).or_throw();
    while (!held_) {
        auto held = open(file, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW);
        if (!held || ::flock(held.get(), LOCK_EX) != 0) {
            throw std::runtime_error(cannot("mark", file).message);
        }
        // While this waited for the lock, the previous holder may have cleared the mark. A lock on
        // an unlinked file excludes nobody, so the file is created again.
        if (is_linked(held)) held_ = std::move(held);
    }
    sync_directory(folder_of(file)).or_throw();
    // Must precede any `record`: appending after a torn entry would fuse the two into one wrong
    // path.
    drop_torn_entry();
}

void Mark::drop_torn_entry() {
    const auto content = read(file_, FinalLink::Refuse).value().value_or("");
    const auto whole = content.rfind(RECORD_END);
    // With entries "a" and "b" whole and "c" torn, the content is 5 bytes and the last end is at
    // 3, so 4 bytes are kept. Without any end, nothing is.
    const auto length = whole == content.npos ? 0 : whole + 1;
    if (length < content.size() && ::ftruncate(held_.get(), static_cast<off_t>(length)) != 0) {
        throw std::runtime_error(cannot("mend the mark", file_).message);
    }
}

void Mark::record(const Path& entry) {
    // A path with a NUL inside would read back as two entries, so it is refused. The entry is on
    // disk when this returns.
    const auto line = entry.string() + RECORD_END;
    if (!is_nameable(entry) || !write_and_sync(held_, line)) {
        throw std::runtime_error(cannot("write to the mark", file_).message);
    }
}

std::vector<Path> Mark::recorded() const {
    const auto content = read(file_, FinalLink::Refuse).value().value_or("");
    std::vector<Path> entries;
    std::string_view rest = content;
    // Whatever follows the last end was being recorded when a crash came, and was not made.
    for (auto end = rest.find(RECORD_END); end != rest.npos; end = rest.find(RECORD_END)) {
        entries.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return entries;
}

void Mark::clear() {
    // Unlinked while the lock is still held, so whoever waits for it finds the link count at 0 and
    // starts a new mark.
    files::remove(file_).or_throw();
}

void Mark::for_each_abandoned(const Path& folder, const std::function<void(Mark&)>& visit) {
    std::error_code missing;
    // Collected before any visit, so that a visitor that clears marks does not disturb the
    // listing; sorting makes the order predictable.
    std::vector<fs::path> marks;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        std::error_code unreadable;
        if (entry.is_regular_file(unreadable) && !entry.is_symlink(unreadable)) {
            marks.push_back(entry.path());
        }
    }
    std::ranges::sort(marks);
    for (const auto& file : marks) visit_if_abandoned(file, visit);
}

void Mark::visit_if_abandoned(const Path& file, const std::function<void(Mark&)>& visit) {
    auto held = open(file, O_RDONLY | O_NOFOLLOW);
    // A lock that is taken means that the owner is still running. An unlinked file was cleared
    // just before the lock was won.
    if (!held || ::flock(held.get(), LOCK_EX | LOCK_NB) != 0 || !is_linked(held)) return;
    Mark mark(file, std::move(held));
    visit(mark);
}

Status update(const Path& file, const Change& change) {
    std::optional<FolderLock> lock;
    if (auto locked = attempt([&] { lock.emplace(folder_of(file)); }); !locked) return locked;

    // Read under the lock that also covers the write, so `change` sees the latest content written
    // under it. Returning nothing leaves the file untouched.
    const auto present = read(file);
    if (!present) return present.error();
    const auto changed = change(*present);
    return changed ? write_atomically(file, *changed) : Status();
}

Path expand_home(std::string_view path) {
    if (path != "~" && !path.starts_with("~/")) return path;
    // `concat` rather than `/`, because the rest, such as "/notes" from "~/notes", is absolute and
    // would replace the home folder.
    return environment::home().concat(path.substr(1));
}

std::optional<Path> confine(const Path& folder, std::string_view name) {
    if (name.empty() || !is_nameable(name)) return std::nullopt;
    const auto resolved = attempt([&] {
        // Dropping "missing/.." can uncover a link, so resolve what is left once more.
        const auto target = fs::weakly_canonical(fs::weakly_canonical(folder / name));
        return std::pair(fs::weakly_canonical(folder), target);
    });
    if (!resolved) return std::nullopt;

    const auto& [base, target] = *resolved;
    // For the base "/data", "/data/a" gives "a" and is accepted, "/data" gives "." and "/etc"
    // gives "../etc", and both are refused. An absolute `name` replaces the folder when joined,
    // and so meets the same test.
    const auto inside = target.lexically_relative(base);
    if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;

    // Any link that is left is a broken one, and could be made to lead anywhere.
    auto reached = base;
    for (const auto& step : inside) {
        std::error_code missing;
        if (fs::is_symlink(reached /= step, missing)) return std::nullopt;
    }
    return target;
}

Path not_a_link(Path path) {
    std::error_code unreadable;
    if (!fs::is_symlink(path, unreadable)) return path;
    throw ExpectedFailure(
        fmt::format("{} is a link, which is not followed: put a folder of its own in its place.",
                    path.string()));
}

bool occupied(const Path& path) {
    std::error_code error;
    // `symlink_status` looks at the link itself, so a broken link also occupies its path.
    return fs::exists(fs::symlink_status(path, error));
}

Path resource_directory() {
    if (const auto folder = environment::get("VELMORA_RESOURCES")) return *folder;
    // A program at "/opt/v/bin/app" finds its resources in "/opt/v/share/velmora".
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" / "velmora";
}

}  // namespace velmora::files
