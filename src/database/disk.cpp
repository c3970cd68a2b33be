/*
 * Handles a database as a main file with its log, checkpoint pages and kept logs beside it, each
 * found by adding a suffix to the main name. Copies are written under a partial name, synced and
 * renamed; the main file is the last to appear and the first to go, so that work cut short does
 * not leave it without its log. Partial files are guarded by `flock`, between their writers and
 * the clean-up, and the main file by an `fcntl` lock against engines.
 */
#include "database/disk.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "database/error.hpp"
#include "database/holder.hpp"
#include "support/console.hpp"
#include "support/crypto.hpp"
#include "support/files.hpp"

namespace velmora::database::disk {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view MAGIC = "LBUG";
constexpr std::string_view KEPT_LOG = ".wal.kept-";
/// What a database cannot do without after a crash: its log, and the pages of a checkpoint.
constexpr std::array<std::string_view, 2> COMPANIONS{".wal", ".shadow"};

Path beside(Path file, std::string_view suffix) {
    return file += suffix;
}

// The default `code` is read where `fail` is called, so nothing that may change `errno` can come
// between the failed call and this one.
[[noreturn]] void fail(std::string_view action, const Path& file, int code = errno) {
    throw Error(fmt::format("Cannot {} {}: {}", action, file.string(),
                            std::generic_category().message(code)));
}

void require(const Status& status) {
    if (!status) throw Error(status.error().message);
}

Descriptor open_for_reading(const Path& file) {
    Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor) fail("open", file);
    return descriptor;
}

constexpr std::string_view PARTIAL = ".partial";

/// Locked from its creation to its rename, so that the removal of unfinished copies never takes
/// one that is being written; one removed before it could be locked is made again.
Descriptor open_partial(const Path& partial) {
    while (true) {
        Descriptor target(::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        struct stat found {};
        if (!target || ::flock(target.get(), LOCK_EX) != 0 || ::fstat(target.get(), &found) != 0) {
            return Descriptor();
        }
        // No links means that the clean-up unlinked the name between `open` and `flock`: the lock
        // is then on a file that could not be renamed into place.
        if (found.st_nlink > 0) return target;
    }
}

bool is_unfinished_copy(std::string_view name) {
    return name.ends_with(".db.partial") || name.ends_with(".db.wal.partial") ||
           name.ends_with(".db.shadow.partial");
}

/// Only a copy that no writer holds.
bool remove_if_abandoned(const fs::directory_entry& entry) {
    std::error_code unreadable;
    if (!entry.is_regular_file(unreadable) || entry.is_symlink(unreadable)) return false;
    if (!is_unfinished_copy(entry.path().filename().string())) return false;
    const Descriptor copy(::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // Does not wait for a writer: its lock fails this at once. The lock taken here lasts until the
    // return, so it covers the `unlink`.
    if (!copy || ::flock(copy.get(), LOCK_EX | LOCK_NB) != 0) return false;
    return ::unlink(entry.path().c_str()) == 0;
}

/// `to` appears whole or not at all.
void copy_content(int content, const Path& to) {
    const auto partial = beside(to, PARTIAL);
    const auto target = open_partial(partial);
    if (!target) fail("create", to);

    // With its own offset, `sendfile` leaves the position of `content` alone, which the caller may
    // share. A call may send less than asked, so only 0 ends the loop: a file of 2.5 GiB takes at
    // least three calls that send and one that finds the end.
    off_t offset = 0;
    ssize_t sent = 0;
    do {
        sent = ::sendfile(target.get(), content, &offset, 1 << 30);
    } while (sent > 0 || (sent < 0 && errno == EINTR));
    // Synced before the rename, or a crash could leave the final name on content that never
    // reached the disk.
    if (sent < 0 || ::fsync(target.get()) != 0) {
        // Saved first, since `unlink` may change `errno`.
        const int code = errno;
        ::unlink(partial.c_str());
        fail("write", to, code);
    }
    if (::rename(partial.c_str(), to.c_str()) != 0) fail("create", to);
}

/// What follows the database's name in the name of each kept copy of its log.
std::vector<std::string> kept_log_suffixes(const Path& file) {
    std::vector<std::string> suffixes;
    const auto name = file.filename().string();
    std::error_code no_folder;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), no_folder)) {
        const auto other = entry.path().filename().string();
        // For "a.db", the file "a.db.wal.kept-12" gives ".wal.kept-12", which can be added to
        // another database's name as it is.
        if (other.starts_with(name + std::string(KEPT_LOG)))
            suffixes.push_back(other.substr(name.size()));
    }
    return suffixes;
}

/// A log that has outlived its database must not be replayed into the next one of that name.
void make_room_for(const Path& file) {
    // `exists` leaves no error code behind when it finds the file, so the reason is given here.
    if (disk::exists(file)) fail("create", file, EEXIST);
    require(files::create_private_directories(file.parent_path()));
    if (disk::exists(log_of(file))) {
        console::line("[LADYBUG]: Found a log without its database; it is kept at {}.",
                      keep_copy_of_log(file).string());
    }
    // Only after the log has been copied: if that throws, the log is still in place.
    for (const auto suffix : COMPANIONS) require(files::remove(beside(file, suffix)));
}

}  // namespace

bool exists(const Path& file) {
    std::error_code error;
    const bool found = fs::exists(file, error);
    if (error) fail("look for", file, error.value());
    return found;
}

Path log_of(const Path& file) {
    return beside(file, ".wal");
}

Path keep_copy_of_log(const Path& file) {
    const auto log = files::read(log_of(file));
    if (!log) throw Error(log.error().message);
    const auto content = log->value_or("");
    // Named for its content, so that trying again and again does not fill the disk.
    const auto kept = beside(beside(file, KEPT_LOG), crypto::sha256_hex(content).substr(0, 12));
    require(files::write_atomically(kept, content));
    return kept;
}

void disconnect_log(const Path& file) {
    const Descriptor nowhere(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ignored)) {
        // Compared as text with the path that the kernel shows, so `file` must be absolute with
        // its links resolved. Putting /dev/null under the same number, rather than closing it,
        // keeps the number from going to another file that the engine would then write to.
        if (fs::read_symlink(entry, ignored) != log_of(file)) continue;
        ::dup3(nowhere.get(), std::stoi(entry.path().filename()), O_CLOEXEC);
    }
}

void refuse_in_use(const Path& file) {
    throw InUse(in_use_sentence(file));
}

Descriptor open_or_create(const Path& file) {
    if (!disk::exists(file)) {
        make_room_for(file);
        Descriptor created(::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600));
        if (!created) fail("create", file);
        // Makes the new name itself survive a crash, not just the file.
        require(files::sync_directory(file.parent_path()));
        return created;
    }
    auto descriptor = open_for_reading(file);
    std::string start(MAGIC.size(), '\0');
    const auto length = ::pread(descriptor.get(), start.data(), start.size(), 0);
    if (length < 0) fail("read", file);
    // An empty file passes, as one just created here is empty. A shorter start is padded with
    // zeros and refused: "LB" does not equal "LBUG".
    if (length > 0 && start != MAGIC) {
        throw Error(fmt::format("{} is not a database. It was left as it is.", file.string()));
    }
    return descriptor;
}

Descriptor claim(const Path& file) {
    auto descriptor = open_for_reading(file);
    // Zero start and length cover the whole file, however it grows. A read lock is all that a
    // read-only descriptor may take, and it conflicts with a write lock. It belongs to the open
    // file description, so it goes when the returned descriptor is closed.
    struct flock whole_file {};
    whole_file.l_type = F_RDLCK;
    if (::fcntl(descriptor.get(), F_OFD_SETLK, &whole_file) == 0) return descriptor;
    if (errno == EAGAIN || errno == EACCES) refuse_in_use(file);
    fail("lock", file);
}

void copy(int content, const Path& from, const Path& to) {
    make_room_for(to);
    // The database itself comes last, so that it is never there without its log.
    for (const auto suffix : COMPANIONS) {
        if (!disk::exists(beside(from, suffix))) continue;
        copy_content(open_for_reading(beside(from, suffix)).get(), beside(to, suffix));
    }
    // Read through the caller's descriptor, because opening and closing another one would drop the
    // lock of an engine that this process has on the file.
    copy_content(content, to);
    require(files::sync_directory(to.parent_path()));
}

std::size_t remove_unfinished_copies(const Path& folder) {
    return files::remove_each(folder, remove_if_abandoned);
}

void copy_kept_logs(const Path& from, const Path& to) {
    for (const auto& suffix : kept_log_suffixes(from)) {
        copy_content(open_for_reading(beside(from, suffix)).get(), beside(to, suffix));
    }
}

void remove(const Path& file) {
    // Held until the return, so that no engine can open the file while its companions are being
    // removed.
    const auto claimed = disk::exists(file) ? claim(file) : Descriptor();
    // The database goes before its log: if this stops halfway, `make_room_for` finds a log on its
    // own and keeps a copy, whereas a database without its log would lack its latest writes.
    require(files::remove(file));
    for (const auto suffix : COMPANIONS) require(files::remove(beside(file, suffix)));
    for (const auto& suffix : kept_log_suffixes(file)) require(files::remove(beside(file, suffix)));
}

}  // namespace velmora::database::disk
