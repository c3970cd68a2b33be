#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "support/files.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {

/// The database that a typed name stands for in a folder.
struct NamedDatabase {
    NamedDatabase(const std::filesystem::path& folder, std::string_view name)
        : shown(fmt::format("{}/{}.db", folder.string(), name)) {
        if (!text::contains(name, "/")) file = files::confine(folder, fmt::format("{}.db", name));
    }

    /// For messages only.
    std::string shown;
    /// Nothing when the name would lead anywhere but into the folder itself.
    std::optional<std::filesystem::path> file;
};

}  // namespace velmora::engine::cli
