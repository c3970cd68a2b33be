/*
 * Holds the steps that side files share: finding the path from the graph's, reading with the UTF-8
 * check, writing whole and appending. Paths are built anew from the graph's path on each call, so
 * a `SideFile` holds only its suffix. `remove` and `append` take the folder lock themselves, while
 * `TextSideFile::write` does not, so whoever reads and then writes must hold `lock` across both.
 */
#include "web/core/files/side_file.hpp"

#include <stdexcept>

#include "support/clock.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

/// A link in the data directory could lead anywhere, or make a file anywhere.
constexpr auto LINKS = files::FinalLink::Refuse;

std::string read_text_file(const fs::path& file) {
    // A missing file reads as empty text, while a failure to read throws through `value()`.
    auto content = files::read(file, LINKS).value().value_or("");
    if (!text::is_valid_utf8(content)) throw std::runtime_error(file.string() + " is not UTF-8");
    return content;
}

}  // namespace

std::optional<Json> read_json_file(const fs::path& file, const json::ParseOptions& options) {
    auto parsed = json::parse(read_text_file(file), options);
    if (!parsed) return std::nullopt;
    return std::optional<Json>(std::in_place, std::move(*parsed));
}

void write_json_file(const fs::path& file, const Json& value) {
    files::write_atomically(file, json::dump(value, {.indent = 2, .ascii = false})).or_throw();
}

std::vector<fs::directory_entry> entries_of(const fs::path& folder) {
    if (!fs::is_directory(folder)) return {};
    return lists::sorted(lists::map(fs::directory_iterator(folder)));
}

std::string local_timestamp() {
    return clock::format_local(clock::now(), "%Y-%m-%dT%H:%M:%S");
}

std::string local_date() {
    return clock::format_local(clock::now(), "%Y-%m-%d");
}

fs::path SideFile::path(std::string_view active_db) const {
    // An empty path would leave only the suffix as a file name, belonging to no graph.
    if (active_db.empty()) throw std::runtime_error("a side file needs a graph");
    // "/data/Ann.db" with "_context.md" gives "/data/Ann_context.md". The path must carry its
    // extension: a bare "Ann.Lee" would lose ".Lee".
    return files::expand_home(active_db).replace_extension().concat(suffix_);
}

bool SideFile::exists(std::string_view active_db) const {
    return fs::exists(path(active_db));
}

void SideFile::remove(std::string_view active_db) const {
    const auto held = lock(active_db);
    files::remove(path(active_db)).or_throw();
}

files::FolderLock SideFile::lock(std::string_view active_db) const {
    // A relative "Ann.db" has no parent folder until it is made absolute. The lock must bear being
    // taken again by its holder, since `JsonSideFile::update` calls `save` under it.
    return files::FolderLock(fs::absolute(path(active_db)).parent_path());
}

std::string TextSideFile::read(std::string_view active_db) const {
    return text::trim(text::normalize_newlines(read_text_file(path(active_db))));
}

void TextSideFile::write(std::string_view active_db, std::string_view content) const {
    files::write_atomically(path(active_db), content).or_throw();
}

void TextSideFile::append(std::string_view active_db, std::string_view content) const {
    const auto held = lock(active_db);
    files::append(path(active_db), content, LINKS).or_throw();
}

}  // namespace velmora::web
