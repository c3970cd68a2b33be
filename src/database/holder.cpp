#include "database/holder.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include <fmt/format.h>

#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::database {
namespace {

/// A program of this system that opens graphs, as a person knows it.
struct OwnProgram {
    std::string_view program;
    std::string_view known_as;
};

constexpr std::array OWN_PROGRAMS{OwnProgram{"zeq_main", "the terminal program"},
                                  OwnProgram{"velmora_api", "the web service"}};

/// A line of /proc/locks: "1: POSIX  ADVISORY  WRITE 4242 08:01:1311 0 EOF", with major and minor
/// in hexadecimal. A waiter's line has "->" after the number, and holds nothing.
std::optional<pid_t> locker_in(std::string_view line, const struct stat& file) {
    const auto fields = text::words(line);
    if (fields.size() < 6 || fields[1] == "->") return std::nullopt;
    unsigned major_number = 0;
    unsigned minor_number = 0;
    unsigned long inode = 0;
    if (std::sscanf(fields[5].c_str(), "%x:%x:%lu", &major_number, &minor_number, &inode) != 3) {
        return std::nullopt;
    }
    const bool same = inode == file.st_ino && major_number == major(file.st_dev) &&
                      minor_number == minor(file.st_dev);
    const auto process = numbers::parse_integer(fields[4]);
    // An open file description's lock belongs to no process, and says -1.
    if (!same || !process || *process <= 0 || *process == ::getpid()) return std::nullopt;
    return static_cast<pid_t>(*process);
}

std::string program_of(pid_t process) {
    const auto name = files::read(fmt::format("/proc/{}/comm", process));
    return name && *name ? text::trim(**name) : "";
}

/// ", the terminal program (zeq_main, process 4242)", or nothing for a holder that is not known.
std::string naming(const std::optional<Holder>& holder) {
    if (!holder || holder->program.empty()) return "";
    const auto own = std::ranges::find(OWN_PROGRAMS, holder->program, &OwnProgram::program);
    if (own == OWN_PROGRAMS.end())
        return fmt::format(", {} (process {})", holder->program, holder->process);
    return fmt::format(", {} ({}, process {})", own->known_as, holder->program, holder->process);
}

}  // namespace

std::optional<Holder> holder_of(const std::filesystem::path& file) {
    struct stat found {};
    if (::stat(file.c_str(), &found) != 0) return std::nullopt;
    const auto table = files::read("/proc/locks");
    if (!table || !*table) return std::nullopt;
    for (const auto& line : text::split(**table, "\n")) {
        if (const auto process = locker_in(line, found))
            return Holder{*process, program_of(*process)};
    }
    return std::nullopt;
}

std::string in_use_sentence(const std::filesystem::path& file) {
    return fmt::format("The database {} is in use by another program{}. Close that one first.",
                       file.string(), naming(holder_of(file)));
}

}  // namespace velmora::database
