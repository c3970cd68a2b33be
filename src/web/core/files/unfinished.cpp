#include "web/core/files/unfinished.hpp"

#include <fmt/format.h>

#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"

namespace velmora::web {
namespace {

/// A name may end in anything, ".json" included; the marks are told apart from other files.
constexpr std::string_view MARK_END = ".mark";

}  // namespace

std::filesystem::path UnfinishedWrites::folder() const {
    return settings::data_directory() / UNFINISHED_FOLDER / kind_;
}

files::Mark UnfinishedWrites::begin(std::string_view name) const {
    return files::Mark(folder() / fmt::format("{}{}", name, MARK_END));
}

bool UnfinishedWrites::is_marked(std::string_view name) const {
    return files::occupied(folder() / fmt::format("{}{}", name, MARK_END));
}

void UnfinishedWrites::finish_abandoned(
    const std::function<void(const std::string&)>& finish) const {
    files::Mark::for_each_abandoned(folder(), [&](files::Mark& mark) {
        const auto file = mark.path().filename().string();
        if (!file.ends_with(MARK_END)) return;
        const auto name = file.substr(0, file.size() - MARK_END.size());
        std::ignore = attempt_aloud(
            fmt::format("[STARTUP CLEANUP]: Could not finish the {} of {}: ", kind_, name), [&] {
                finish(name);
                mark.clear();
            });
    });
}

}  // namespace velmora::web
