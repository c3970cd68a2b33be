#include "web/core/files/archives.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include <fmt/format.h>

#include "engine/foundation/llm.hpp"
#include "support/clock.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/core/prompts.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

/// A link in place of the folder is never followed, as for any side file: it could lead out of the
/// data directory, or into another graph's archives.
fs::path archive_folder(const ConversationStore& store, std::string_view active_db) {
    return files::not_a_link(store.folder.path(active_db));
}

/// What a listing shows of an archive; the history, by far the most of it, is not built.
constexpr std::array<std::string_view, 5> LISTED_KEYS{"archived_at", "title", "opening_line",
                                                      "turn_count", "favourite"};

using engine::Message;
using engine::Transcript;

bool has_content(const Message& message) {
    return !message.content.empty();
}

std::string first_words(const Transcript& history, std::size_t length) {
    const auto first = std::ranges::find_if(history, has_content);
    return first == history.end() ? ""
                                  : text::replace(text::head(first->content, length), "\n", " ");
}

Transcript excerpt(const Transcript& history) {
    auto messages = lists::filter(lists::first(history, 20), has_content);
    for (auto& message : messages) message.content = text::head(message.content, 300);
    return messages;
}

std::string tidy_title(std::string_view reply) {
    const auto line = text::trim(text::before(reply, "\n"));
    return text::head(text::trim(text::trim(line, "\""), "'"), 80);
}

bool person_spoke(const ConversationStore& store, const Transcript& history) {
    return lists::contains(history, store.person.role, &Message::role);
}

/// Nothing for a file that is no archive, or cannot be read.
std::optional<bool> is_favourite(const fs::path& file) {
    const auto stored = attempt([&] { return read_json_file(file).value_or(Json()); });
    if (!stored || !stored->is_object()) return std::nullopt;
    return json::field(*stored, "favourite").truthy();
}

fs::path unused_name(const fs::path& folder) {
    const auto now = clock::now();
    const auto to_the_second = clock::format_local(now, "%Y-%m-%d_%H-%M-%S");
    auto file = folder / clock::format_local(now, "%Y-%m-%d_%H-%M.json");
    for (int taken = 1; fs::exists(file); ++taken) {
        file = folder / (taken == 1 ? to_the_second + ".json"
                                    : fmt::format("{}_{}.json", to_the_second, taken));
    }
    return file;
}

void write_archive(const ConversationStore& store, std::string_view active_db,
                   const Transcript& history, const std::string& title,
                   const ArchiveOptions& options) {
    const auto held = store.live.lock(active_db);
    auto reopened = store.archive_path(active_db, options.filename_override);
    // A reopened conversation whose archive has gone since is archived anew.
    if (reopened && !fs::is_regular_file(*reopened)) reopened.reset();
    Archive archive{.archived_at = local_timestamp(),
                    .favourite = reopened && is_favourite(*reopened).value_or(false),
                    .turn_count = static_cast<int>(history.size()),
                    .opening_line = first_words(history, 120),
                    .title = title,
                    .history = history};
    if (store.counts_proposals) archive.proposals_found = options.proposals_found;
    write_json_file(reopened ? *reopened : unused_name(archive_folder(store, active_db)),
                    json::encode(archive));
}

std::string quoted(std::string_view filename) {
    return fmt::format("\"{}\"", fs::path(filename).filename().string());
}

/// Only what the file holds answers; a file that cannot be read at all still throws.
Result<Json> parse_archive_file(const std::optional<fs::path>& file, std::string_view filename) {
    const auto missing = Failure{"No archive named " + quoted(filename) + "."};
    if (!file) return missing;
    const auto content = files::read(*file, files::FinalLink::Refuse).value();
    if (!content) return missing;
    auto parsed = json::parse(*content);
    if (!parsed) return Failure{quoted(filename) + " is not valid JSON: " + parsed.error().message};
    return std::move(*parsed);
}

ArchiveEntry entry_of(const std::string& filename, const Json& envelope) {
    const auto given_or = [&](std::string_view key, Json fallback) {
        const auto found = json::field(envelope, key);
        return found.absent() ? fallback : found.value();
    };
    return {.filename = filename,
            .archived_at = given_or("archived_at", ""),
            .title = given_or("title", ""),
            .opening_line = given_or("opening_line", ""),
            .turn_count = given_or("turn_count", 0),
            .favourite = given_or("favourite", false)};
}

}  // namespace

std::vector<ArchiveEntry> ConversationStore::list_archives(std::string_view active_db) const {
    std::vector<ArchiveEntry> listing;
    for (const auto& entry : entries_of(archive_folder(*this, active_db))) {
        const auto name = entry.path().filename().string();
        if (!name.ends_with(".json")) continue;
        const auto stored =
            attempt([&] { return read_json_file(entry.path(), {.kept_keys = LISTED_KEYS}); });
        if (!stored || !*stored || !(*stored)->is_object()) continue;
        listing.push_back(entry_of(name, **stored));
    }
    std::ranges::stable_sort(listing, std::ranges::greater(), [](const ArchiveEntry& entry) {
        return json::plain(entry.archived_at);
    });
    return listing;
}

Result<Json> ConversationStore::read_archive(std::string_view active_db,
                                             std::string_view filename) const {
    return parse_archive_file(archive_path(active_db, filename), filename);
}

Result<Json> ConversationStore::read_envelope(std::string_view active_db,
                                              std::string_view filename) const {
    auto stored = read_archive(active_db, filename);
    if (stored && !stored->is_object()) return Failure{quoted(filename) + " holds no archive."};
    return stored;
}

Result<bool> ConversationStore::toggle_favourite(std::string_view active_db,
                                                 std::string_view filename) const {
    const auto held = live.lock(active_db);
    auto envelope = read_envelope(active_db, filename);
    if (!envelope) return envelope.error();
    const bool starred = !json::field(*envelope, "favourite").truthy();
    (*envelope)["favourite"] = starred;
    write_json_file(*archive_path(active_db, filename), *envelope);
    return starred;
}

std::optional<fs::path> ConversationStore::archive_path(std::string_view active_db,
                                                        std::string_view filename) const {
    return files::confine(archive_folder(*this, active_db), fs::path(filename).filename().string());
}

bool ConversationStore::delete_archive(std::string_view active_db,
                                       std::string_view filename) const {
    const auto file = archive_path(active_db, filename);
    if (!file || !fs::is_regular_file(fs::symlink_status(*file))) return false;
    files::remove(*file).or_throw();
    return true;
}

std::string ConversationStore::generate_conversation_title(const Transcript& history) const {
    const auto own =
        lists::filter(history, [&](const Message& message) { return message.role == person.role; });
    const auto fallback = text::trim(first_words(own, 60));
    const auto transcript =
        engine::render_transcript(excerpt(history), {.speakers = {person, voice}});
    if (transcript.empty()) return fallback;
    const auto reply =
        engine::ask_text(fill(prompts::conversation_title, {{"transcript", transcript}}),
                         {.call_type = engine::CallType::Light, .max_tokens = 30});
    return text::or_else(tidy_title(reply.value_or("")), fallback);
}

void ConversationStore::archive(std::string_view active_db, const Transcript& history,
                                const ArchiveOptions& options) const {
    if (!person_spoke(*this, history)) return;
    write_archive(*this, active_db, history, generate_conversation_title(history), options);
    cleanup_old_archives(active_db);
}

void ConversationStore::clear(std::string_view active_db, const ArchiveOptions& options) const {
    const auto so_far = live.load(active_db);
    const auto title = person_spoke(*this, so_far) ? generate_conversation_title(so_far) : "";

    {
        // Another request may have added to the conversation while the model was naming it.
        const auto held = live.lock(active_db);
        if (const auto history = live.load(active_db); person_spoke(*this, history)) {
            write_archive(*this, active_db, history, title, options);
        }
        live.remove(active_db);
    }
    cleanup_old_archives(active_db);
}

void ConversationStore::cleanup_old_archives(std::string_view active_db, int days) const {
    const auto cutoff = clock::now() - std::chrono::days(days);
    const auto held = live.lock(active_db);
    for (const auto& entry : entries_of(archive_folder(*this, active_db))) {
        if (entry.path().extension() != ".json") continue;
        std::error_code failed;
        const auto written = std::chrono::file_clock::to_sys(entry.last_write_time(failed));
        if (!failed && written < cutoff && !is_favourite(entry).value_or(true))
            fs::remove(entry, failed);
    }
}

void ConversationStore::purge(std::string_view active_db) const {
    const auto held = live.lock(active_db);
    auto outcome = files::remove(live.path(active_db));
    for (const auto& entry : entries_of(archive_folder(*this, active_db))) {
        if (entry.is_directory()) continue;
        if (auto removed = files::remove(entry); !removed) outcome = removed;
    }
    outcome.or_throw();
}

}  // namespace velmora::web
