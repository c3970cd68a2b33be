/*
 * Keeps marks for work begun on a name, so that it is seen while it runs and can be finished after
 * it was cut short. Marks lie at `<marks folder>/<kind>/<name>.mark`: `begin` makes one,
 * `is_being_written` looks for the name under all kinds, and `finish_abandoned` goes through those
 * left behind in its own kind.
 */
#include "web/core/files/unfinished.hpp"

#include <fmt/format.h>

#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"

namespace velmora::web {
namespace {

/// A name may end in anything, ".json" included; the marks are told apart from other files.
constexpr std::string_view MARK_END = ".mark";

std::filesystem::path marks_folder() {
    return settings::data_directory() / UNFINISHED_FOLDER;
}

std::string mark_name(std::string_view name) {
    return fmt::format("{}{}", name, MARK_END);
}

}  // namespace

bool is_being_written(std::string_view name) {
    const auto mark = mark_name(name);
    std::error_code unreadable;
    // When the folder cannot be opened the loop runs zero times and the error decides below; a
    // missing folder means no marks.
    for (const auto& kind : std::filesystem::directory_iterator(marks_folder(), unreadable)) {
        if (files::occupied(kind.path() / mark)) return true;
    }
    // A folder of marks that cannot be read may hold this one.
    return unreadable && unreadable != std::errc::no_such_file_or_directory;
}

std::filesystem::path UnfinishedWrites::folder() const {
    return marks_folder() / kind_;
}

files::Mark UnfinishedWrites::begin(std::string_view name) const {
    return files::Mark(folder() / mark_name(name));
}

std::optional<files::Mark> UnfinishedWrites::claim(std::string_view name) const {
    // Looking and marking must be one step, or two callers could both find the name free. A mark
    // of another kind also makes the claim fail.
    const files::FolderLock held(marks_folder());
    if (is_being_written(name)) return std::nullopt;
    return begin(name);
}

void UnfinishedWrites::finish_abandoned(
    const std::function<void(const std::string&)>& finish) const {
    files::Mark::for_each_abandoned(folder(), [&](files::Mark& mark) {
        const auto file = mark.path().filename().string();
        if (!file.ends_with(MARK_END)) return;
        // Only the last ending is cut, so "Ann.mark.mark" gives back "Ann.mark".
        const auto name = file.substr(0, file.size() - MARK_END.size());
        std::ignore = attempt_aloud(
            fmt::format("[STARTUP CLEANUP]: Could not finish the {} of {}: ", kind_, name), [&] {
                finish(name);
                // Clearing comes after `finish`, so if that throws, this line is not reached and
                // the mark is not cleared here.
                mark.clear();
            });
    });
}

}  // namespace velmora::web
