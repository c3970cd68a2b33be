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

}  // namespace velmora::web::attack
