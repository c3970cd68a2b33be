#include "graph_store/unfinished.hpp"

#include <fmt/format.h>

#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"

namespace velmora::graph_store {
namespace {

namespace fs = std::filesystem;

/// A name may end in anything, ".json" included; the marks are told apart from other files.
constexpr std::string_view MARK_END = ".mark";

fs::path marks_folder() {
    return settings::data_directory() / UNFINISHED_FOLDER;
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
    const files::FolderLock held(marks_folder());
    if (is_being_written(name)) return std::nullopt;
    return begin(name);
}

void UnfinishedWrites::finish_abandoned(
    const std::function<void(const std::string&)>& finish) const {
    undo_abandoned([&](const AbandonedWrite& write) { finish(write.name); });
}

void UnfinishedWrites::undo_abandoned(
    const std::function<void(const AbandonedWrite&)>& undo) const {
    files::Mark::for_each_abandoned(folder(), [&](files::Mark& mark) {
        const auto file = mark.path().filename().string();
        if (!file.ends_with(MARK_END)) return;
        const auto name = file.substr(0, file.size() - MARK_END.size());
        std::ignore = attempt_aloud(
            fmt::format("[STARTUP CLEANUP]: Could not finish the {} of {}: ", kind_, name), [&] {
                undo({.name = name, .made = made_in_data_directory(mark)});
                mark.clear();
            });
    });
}

}  // namespace velmora::graph_store
