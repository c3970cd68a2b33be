#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

/// Which other process holds a database file open, as far as the kernel's table
/// of file locks tells; private to this folder.
namespace velmora::database {

struct Holder {
    pid_t process = 0;
    /// Its program's name, as the kernel keeps it: at most fifteen characters.
    std::string program;
};

/// Nothing when no other process holds a lock on the file, or that cannot be
/// told. Never fails.
std::optional<Holder> holder_of(const std::filesystem::path& file);

/// The sentence that refuses the file: it names the holder where it is known,
/// and says which of this system's programs it is.
std::string in_use_sentence(const std::filesystem::path& file);

}  // namespace velmora::database
