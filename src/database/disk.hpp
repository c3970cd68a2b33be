#pragma once

#include <filesystem>

#include "support/descriptor.hpp"

/// A database as files on disk; private to this folder. Whatever fails throws `Error`.
namespace velmora::database::disk {

using Path = std::filesystem::path;

/// A file that cannot be looked at is a failure, not a missing one.
bool exists(const Path& file);

Path log_of(const Path& file);
/// Leaves the log itself in place, and says where the copy is.
Path keep_copy_of_log(const Path& file);
void copy_kept_logs(const Path& from, const Path& to);

/// `content` is a descriptor of `from`, which nobody may write to meanwhile.
void copy(int content, const Path& from, const Path& to);

/// Removes what a crash left of copies, in the folder and those below it; a copy that a writer of
/// any process holds stays. Says how many went.
std::size_t remove_unfinished_copies(const Path& folder);

/// Whatever this process goes on writing to the log that it has open is thrown away. Never fails.
void disconnect_log(const Path& file);

[[noreturn]] void refuse_in_use(const Path& file);

// The rest is only for a file that no engine of this process has open.

/// Refuses what is not a database. A new file is for its owner only.
Descriptor open_or_create(const Path& file);

/// Opens the file for reading and keeps every engine out of it until the descriptor is closed.
Descriptor claim(const Path& file);

/// With its log and any kept copies of that.
void remove(const Path& file);

}  // namespace velmora::database::disk
