#include "graph_store/unfinished.hpp"

#include <array>
#include <span>

#include <fmt/format.h>

#include "database/database.hpp"
#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"

namespace velmora::graph_store {
namespace {

namespace fs = std::filesystem;

/// A name may end in anything, ".json" included; the marks are told apart from other files.
constexpr std::string_view MARK_END = ".mark";

fs::path marks_place() {
    return settings::data_directory() / UNFINISHED_FOLDER;
}

/// For a writer: a link in its place could lead the marks, and what they make, out of the data
/// directory. Throws `ExpectedFailure`, whose sentence names the folder, for a link.
fs::path marks_folder() {
    return files::not_a_link(marks_place());
}

std::string mark_name(std::string_view name) {
    return fmt::format("{}{}", name, MARK_END);
}

/// What a mark records is removed by an undo, and so is held to the data directory.
std::vector<fs::path> made_in_data_directory(const files::Mark& mark) {
    std::vector<fs::path> made;
    for (const auto& entry : mark.recorded()) {
        if (files::confine(settings::data_directory(), entry.string())) made.push_back(entry);
    }
    return made;
}

// ---- Taking up what nobody finished ----

enum class Abandoned {
    /// What the write made goes, since nobody was told that it was made.
    Undone,
    /// A removal: once the first entry that it lists is gone, so goes the rest.
    Finished,
};

struct Kind {
    const UnfinishedWrites* writes;
    Abandoned taken_up;
    /// Whether a mark that lists nothing made nothing, rather than come from an earlier version.
    bool lists_all;
    /// Said once the write is taken up, with its name.
    std::string_view told;
};

constexpr std::array KINDS{
    Kind{&NEW_GRAPHS, Abandoned::Undone, true, "Removed the graph {}, whose making was cut short."},
    Kind{&IDENTITY_COPIES, Abandoned::Undone, false, "Removed the unfinished copy {}."},
    Kind{&GROUP_CREATIONS, Abandoned::Undone, false,
         "Removed the group {}, whose creation was cut short."},
    Kind{&NEW_PARTY_GRAPHS, Abandoned::Undone, false,
         "Removed the graph of {}, whose first session was cut short."},
    Kind{&NEW_PROJECTS, Abandoned::Undone, false,
         "Removed the project file {}, whose creation was cut short."},
    Kind{&IDENTITY_DELETIONS, Abandoned::Finished, false, "Finished deleting the identity {}."},
};

/// A database goes with its log, and a folder with what it holds.
void remove_entry(const fs::path& entry) {
    if (entry.extension() == ".db") return database::remove_database(entry);
    const auto status = fs::symlink_status(entry);
    if (fs::is_directory(status)) {
        fs::remove_all(entry);
    } else {
        files::remove(entry).or_throw();
    }
}

/// A database's log may outlive it, when a crash comes between the two.
bool is_there(const fs::path& entry) {
    return files::occupied(entry) ||
           (entry.extension() == ".db" && files::occupied(fs::path(entry).concat(".wal")));
}

/// Says whether any was there.
bool remove_each(std::span<const fs::path> entries) {
    bool removed = false;
    for (const auto& entry : entries) {
        if (!is_there(entry)) continue;
        remove_entry(entry);
        removed = true;
    }
    return removed;
}

/// Says whether the write is taken up, and its mark may go.
bool take_up_write(const Kind& kind, const AbandonedWrite& write) {
    if (write.made.empty()) return kind.lists_all;
    // A removal whose first entry is still there had removed nothing, and is given up.
    if (kind.taken_up == Abandoned::Finished && files::occupied(write.made.front())) return true;
    if (remove_each(write.made) || kind.taken_up == Abandoned::Finished) {
        console::line("[UNFINISHED WRITES]: {}", fmt::format(fmt::runtime(kind.told), write.name));
    }
    return true;
}

}  // namespace

bool is_being_written(std::string_view name) {
    const auto mark = mark_name(name);
    std::error_code unreadable;
    for (const auto& kind : fs::directory_iterator(marks_folder(), unreadable)) {
        if (files::occupied(kind.path() / mark)) return true;
    }
    // A folder of marks that cannot be read may hold this one.
    return unreadable && unreadable != std::errc::no_such_file_or_directory;
}

fs::path UnfinishedWrites::folder() const {
    return marks_folder() / kind_;
}

files::Mark UnfinishedWrites::begin(std::string_view name) const {
    return files::Mark(folder() / mark_name(name));
}

std::optional<files::Mark> UnfinishedWrites::claim(std::string_view name) const {
    // What a write that nobody finishes made of the name is not in the way of the claim.
    take_up_abandoned_writes(name);
    const files::FolderLock held(marks_folder());
    if (is_being_written(name)) return std::nullopt;
    return begin(name);
}

void UnfinishedWrites::finish_abandoned(
    const std::function<void(const std::string&)>& finish) const {
    take_up(std::nullopt, [&](const AbandonedWrite& write) {
        finish(write.name);
        return true;
    });
}

void UnfinishedWrites::finish_earlier_abandoned(
    const std::function<void(const std::string&)>& finish) const {
    take_up(std::nullopt, [&](const AbandonedWrite& write) {
        if (!write.made.empty()) return false;
        finish(write.name);
        return true;
    });
}

void UnfinishedWrites::take_up(std::optional<std::string_view> name,
                               const std::function<bool(const AbandonedWrite&)>& take) const {
    const auto visit = [&](files::Mark& mark) {
        const auto file = mark.path().filename().string();
        if (!file.ends_with(MARK_END)) return;
        const auto named = file.substr(0, file.size() - MARK_END.size());
        std::ignore = attempt_aloud(
            fmt::format("[UNFINISHED WRITES]: Could not take up the {} of {}: ", kind_, named),
            [&] {
                if (take({.name = named, .made = made_in_data_directory(mark)})) mark.clear();
            });
    };
    std::error_code unknown;
    if (fs::is_symlink(marks_place(), unknown)) return;
    const auto kind_folder = folder();
    if (name) return files::Mark::visit_if_abandoned(kind_folder / mark_name(*name), visit);
    files::Mark::for_each_abandoned(kind_folder, visit);
}

void take_up_abandoned_writes(std::optional<std::string_view> name) {
    for (const auto& kind : KINDS) {
        kind.writes->take_up(
            name, [&](const AbandonedWrite& write) { return take_up_write(kind, write); });
    }
}

}  // namespace velmora::graph_store
