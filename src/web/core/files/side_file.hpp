#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/files.hpp"
#include "support/record.hpp"

/// The small files that lie beside a graph, shared by every session on it. Thread-safe, and a write
/// is all or nothing. A file that cannot be read or written, or is not UTF-8, throws
/// `std::runtime_error`. A link in place of a file is never followed: reading it or adding to it
/// throws, and a whole write replaces the link.
namespace velmora::web {

/// Nothing for a file that is missing or not JSON.
std::optional<Json> read_json_file(const std::filesystem::path& file,
                                   const json::ParseOptions& options = {});
/// Indented, with every character as itself.
void write_json_file(const std::filesystem::path& file, const Json& value);

/// Whatever is of the wrong type takes its default, and costs nothing that stands beside it.
template <class Content>
Content read_what_fits(const Json& stored) {
    Content content{};
    json::Decoder().read(stored, content);
    return content;
}

/// In the order of their names; none for a folder that is missing.
std::vector<std::filesystem::directory_entry> entries_of(const std::filesystem::path& folder);

/// The time as side files hold it: "2026-07-17T09:30:05", local.
std::string local_timestamp();
/// Today, as in "2026-07-17".
std::string local_date();

/// One kind of file, told by what it adds to the name of its graph.
class SideFile {
public:
    constexpr explicit SideFile(std::string_view suffix) : suffix_(suffix) {}

    constexpr std::string_view suffix() const { return suffix_; }
    std::filesystem::path path(std::string_view active_db) const;
    bool exists(std::string_view active_db) const;
    void remove(std::string_view active_db) const;

    /// Makes several steps one, for all side files of the folder. Never call a model under it.
    [[nodiscard]] files::FolderLock lock(std::string_view active_db) const;

private:
    std::string_view suffix_;
};

class TextSideFile : public SideFile {
public:
    using SideFile::SideFile;

    /// Trimmed, with plain line feeds; empty when the file is missing.
    std::string read(std::string_view active_db) const;
    void write(std::string_view active_db, std::string_view content) const;
    void append(std::string_view active_db, std::string_view content) const;
};

template <class Content>
class JsonSideFile : public SideFile {
public:
    using SideFile::SideFile;

    /// A file that is missing or not JSON gives the default.
    Content load(std::string_view active_db) const {
        return read_what_fits<Content>(read_json_file(path(active_db)).value_or(Json()));
    }

    void save(std::string_view active_db, const Content& content) const {
        const auto held = lock(active_db);
        write_json_file(path(active_db), json::encode(content));
    }

    /// Lets `change` alter the content, saves it if it did, and gives what `change` returned.
    template <class Change>
    auto update(std::string_view active_db, Change change) const {
        const auto held = lock(active_db);
        auto content = load(active_db);
        const auto save_if_changed = [&, before = json::encode(content)] {
            if (json::encode(content) != before) save(active_db, content);
        };
        if constexpr (std::is_void_v<decltype(change(content))>) {
            change(content);
            save_if_changed();
        } else {
            auto result = change(content);
            save_if_changed();
            return result;
        }
    }
};

}  // namespace velmora::web
