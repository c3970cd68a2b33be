#include "web/attack/data_files.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "kit/sandbox.hpp"
#include "support/text.hpp"

namespace velmora::web::attack {

namespace fs = std::filesystem;

void expect_readable_side_files() {
    for (const auto& entry : fs::recursive_directory_iterator(settings::data_directory())) {
        const auto& file = entry.path();
        if (!text::equals_any(file.extension().string(), {".json", ".jsonl", ".md"})) continue;
        const auto content = kit::read_file(file);
        EXPECT_TRUE(text::is_valid_utf8(content)) << file;
        if (file.extension() == ".md") continue;
        const auto records =
            file.extension() == ".json" ? std::vector<std::string>{content} : text::lines(content);
        for (const auto& record : records) EXPECT_TRUE(json::parse(record)) << file;
    }
}

void expect_no_drafts() {
    for (const auto& entry : fs::recursive_directory_iterator(settings::data_directory())) {
        const auto name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with('.') && name.ends_with(".tmp")) << entry.path();
    }
}

Snapshot snapshot(const std::vector<fs::path>& roots, const fs::path& left_out) {
    Snapshot found;
    for (const auto& root : roots) {
        for (auto entry = fs::recursive_directory_iterator(root); entry != fs::end(entry);
             ++entry) {
            if (!left_out.empty() && entry->path() == left_out) {
                entry.disable_recursion_pending();
                continue;
            }
            found[entry->path()] =
                entry->is_regular_file()
                    ? fmt::format("{} bytes at {}", entry->file_size(),
                                  entry->last_write_time().time_since_epoch().count())
                    : fmt::format("of type {}", static_cast<int>(entry->symlink_status().type()));
        }
    }
    return found;
}

std::string changes(const Snapshot& before, const Snapshot& after) {
    std::string found;
    for (const auto& [path, state] : after) {
        const auto was = before.find(path);
        if (was == before.end()) found += "added " + path + "\n";
        if (was != before.end() && was->second != state) found += "changed " + path + "\n";
    }
    for (const auto& [path, state] : before) {
        if (!after.contains(path)) found += "removed " + path + "\n";
    }
    return found;
}

}  // namespace velmora::web::attack
