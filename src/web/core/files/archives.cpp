/*
 * Keeps a graph's live conversation in one file and its past ones as JSON files in a folder. A
 * close asks the model for a title before it takes the live file's lock, then picks the archive's
 * file and writes it under that lock; only after that is the live file removed or replaced.
 * Closing, reopening, starring, cleaning up and purging share this lock, while listing and reading
 * go without it. The private helpers that pick and write an archive count on their caller to hold
 * it.
 */
#include "web/core/files/archives.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <ranges>
#include <vector>

#include <fmt/format.h>

#include "engine/foundation/llm.hpp"
#include "support/clock.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/core/graphs/drivers.hpp"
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

// Messages without content are passed over, and a history of nothing else gives an empty string.
// Each line break becomes one space, so the cut text keeps its length.
std::string first_words(const Transcript& history, std::size_t length) {
    const auto first = std::ranges::find_if(history, has_content);
    return first == history.end() ? ""
                                  : text::replace(text::head(first->content, length), "\n", " ");
}

// The 20 are counted before the empty ones are dropped: with 5 empty among them, 15 remain and the
// 21st is not drawn in. With at most 300 of each message kept, the prompt holds no more than 20 ×
// 300 = 6000 of content, however long the conversation was.
Transcript excerpt(const Transcript& history) {
    auto messages = lists::filter(lists::first(history, 20), has_content);
    for (auto& message : messages) message.content = text::head(message.content, 300);
    return messages;
}

// Keeps the first line only and strips double quotes before single ones, so `"'Late trains'"`
// becomes `Late trains`. A reply that starts with a line break gives an empty title, and the
// caller then uses its fallback.
std::string tidy_title(std::string_view reply) {
    const auto line = text::trim(text::before(reply, "\n"));
    return text::head(text::trim(text::trim(line, "\""), "'"), 80);
}

bool person_spoke(const ConversationStore& store, const Transcript& history) {
    return lists::contains(history, store.person.role, &Message::role);
}

/// Nothing for a file that is no archive, or cannot be read.
std::optional<bool> is_favourite(const fs::path& file) {
    // A missing file becomes an empty `Json`, which is no object, and so gives nothing too.
    // Callers decide what nothing means: `write_archive` takes it as not starred,
    // `cleanup_old_archives` as starred, so that a file it cannot read is kept.
    const auto stored = attempt([&] { return read_json_file(file).value_or(Json()); });
    if (!stored || !stored->is_object()) return std::nullopt;
    return json::field(*stored, "favourite").truthy();
}

// Tries the minute, then the second, then a counter: closes within one second at 10:15:30 end in
// `10-15.json`, `10-15-30.json` and `10-15-30_2.json`. The name is only found free here, not
// reserved, so the caller must hold the live file's lock until the archive is written.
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

Transcript history_of(const Json& archive) {
    return read_what_fits<Archive>(archive).history;
}

// An archive of three messages matches a conversation of the same three and two more. It does not
// match a shorter conversation, or one with an earlier message changed. An empty `start` matches
// every history.
bool begins_with(const Transcript& history, const Transcript& start) {
    return start.size() <= history.size() &&
           std::ranges::equal(start, history | std::views::take(start.size()));
}

/// The archive that the conversation belongs in, while it is there and the conversation still
/// begins as it does: a close never writes a conversation into an archive that it did not come
/// from. The one that the caller names comes first.
std::optional<fs::path> archive_of(const ConversationStore& store, std::string_view active_db,
                                   const LiveConversation& live, std::string_view named) {
    for (const auto name : {named, std::string_view(live.archive)}) {
        if (name.empty()) continue;
        const auto file = store.archive_path(active_db, name);
        // `symlink_status` looks at the link itself, so a link under an archive's name is passed
        // over and never written through.
        if (!file || !fs::is_regular_file(fs::symlink_status(*file))) continue;
        // One that cannot be read is no archive to write into.
        const auto stored = attempt([&] { return read_json_file(*file); });
        // The read may have thrown, or the file may have gone since the test above; both, like a
        // history that differs, lead on to the next name.
        if (stored && *stored && begins_with(live.history, history_of(**stored))) return file;
    }
    return std::nullopt;
}

void write_archive(const ConversationStore& store, const fs::path& file, const Transcript& history,
                   const std::string& title, const ArchiveOptions& options) {
    // The file is replaced whole, so the star of an archive that is written again is first read
    // back from it. Its `archived_at` is new each time, which moves it up in the listing.
    // `turn_count` counts messages from both speakers: three questions with their answers make 6.
    Archive archive{.archived_at = local_timestamp(),
                    .favourite = is_favourite(file).value_or(false),
                    .turn_count = static_cast<int>(history.size()),
                    .opening_line = first_words(history, 120),
                    .title = title,
                    .history = history};
    if (store.counts_proposals) archive.proposals_found = options.proposals_found;
    write_json_file(file, json::encode(archive));
}

/// Under the live file's lock. The live file names the archive first, so that a close cut short
/// after the archive's write writes the same one again.
void keep_in_archive(const ConversationStore& store, std::string_view active_db,
                     LiveConversation live, const std::string& title,
                     const ArchiveOptions& options) {
    // The graph may have been deleted while the model was naming the conversation. This throws
    // before the first write, so the live file stays as it was too.
    if (options.writer) require_session_graph(*options.writer);
    // Not a failure: `clear` goes on to remove the live file, so a conversation in which the
    // person never spoke goes without an archive.
    if (!person_spoke(store, live.history)) return;
    const auto file = archive_of(store, active_db, live, options.filename_override)
                          .value_or(unused_name(archive_folder(store, active_db)));
    // If a crash comes after this save but before the archive is written, the saved name leads to
    // no file; the next close then picks an unused name and saves that one instead.
    if (const auto name = file.filename().string(); live.archive != name) {
        live.archive = name;
        store.live.save(active_db, live);
    }
    write_archive(store, file, live.history, title, options);
}

// Spares the model call when the person never spoke, as `keep_in_archive` then writes nothing.
std::string title_for(const ConversationStore& store, const Transcript& history) {
    return person_spoke(store, history) ? store.generate_conversation_title(history) : "";
}

// Shows the last component only, the same one that `archive_path` looks up, so the message names
// the file that was really sought.
std::string quoted(std::string_view filename) {
    return fmt::format("\"{}\"", fs::path(filename).filename().string());
}

/// Only what the file holds answers; a file that cannot be read at all still throws.
Result<Json> parse_archive_file(const std::optional<fs::path>& file, std::string_view filename) {
    const auto missing = Failure{"No archive named " + quoted(filename) + "."};
    // A name for which `archive_path` gives no path answers just as a file that is not there.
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

Result<LiveConversation> LiveConversation::read(const Json& stored) {
    // The plain list is the form without an archive; `archive` stays empty, so `write` gives a
    // list again.
    if (stored.is_array()) return LiveConversation{.history = read_what_fits<Transcript>(stored)};
    if (!stored.is_object()) return Failure{"A live conversation is a list of messages."};
    const auto history = json::field(stored, "history");
    // A map without "history" is read as an empty conversation, not refused.
    return LiveConversation{
        .history = history.absent() ? Transcript{} : read_what_fits<Transcript>(history.value()),
        .archive = json::field(stored, "archive").text_or()};
}

Json LiveConversation::write() const {
    if (archive.empty()) return json::encode(history);
    return {{"history", json::encode(history)}, {"archive", archive}};
}

std::vector<ArchiveEntry> ConversationStore::list_archives(std::string_view active_db) const {
    std::vector<ArchiveEntry> listing;
    for (const auto& entry : entries_of(archive_folder(*this, active_db))) {
        const auto name = entry.path().filename().string();
        if (!name.ends_with(".json")) continue;
        const auto stored =
            attempt([&] { return read_json_file(entry.path(), {.kept_keys = LISTED_KEYS}); });
        // Leaves out a file whose read threw, one that went away after the folder was listed, and
        // JSON that is no object.
        if (!stored || !*stored || !(*stored)->is_object()) continue;
        listing.push_back(entry_of(name, **stored));
    }
    // A file written by hand may hold any type in `archived_at`, so the plain form is compared.
    // The sort is stable: archives with equal times keep the order in which the folder gave them.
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
    // Held from the read to the write. Otherwise a close could rewrite this archive in between,
    // and the older envelope would then replace its newer history.
    const auto held = live.lock(active_db);
    auto envelope = read_envelope(active_db, filename);
    if (!envelope) return envelope.error();
    const bool starred = !json::field(*envelope, "favourite").truthy();
    (*envelope)["favourite"] = starred;
    // `read_envelope` fails when there is no path, so the path can be dereferenced here.
    write_json_file(*archive_path(active_db, filename), *envelope);
    return starred;
}

std::optional<fs::path> ConversationStore::archive_path(std::string_view active_db,
                                                        std::string_view filename) const {
    // `../other/a.json` is cut to `a.json` before `confine` sees it. A name such as `..` survives
    // the cut and is left for `confine` to judge.
    return files::confine(archive_folder(*this, active_db), fs::path(filename).filename().string());
}

bool ConversationStore::delete_archive(std::string_view active_db,
                                       std::string_view filename) const {
    const auto file = archive_path(active_db, filename);
    // A folder or a link under that name counts as no archive and is left alone.
    if (!file || !fs::is_regular_file(fs::symlink_status(*file))) return false;
    // A failed removal throws, so `false` is left to mean that there was no such archive.
    files::remove(*file).or_throw();
    return true;
}

std::string ConversationStore::generate_conversation_title(const Transcript& history) const {
    const auto own =
        lists::filter(history, [&](const Message& message) { return message.role == person.role; });
    // Taken from the person's first message that has content. It serves in three cases: the
    // excerpt renders to nothing, the model call fails, or its reply tidies to an empty title.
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
    // Asked before the lock is taken, so that other requests for this graph do not wait on the
    // model.
    const auto title = generate_conversation_title(history);
    {
        const auto held = live.lock(active_db);
        if (options.writer) require_session_graph(*options.writer);
        // The conversation is passed without an archive name, so only `filename_override` can lead
        // back to an existing archive; without a match a new file is written.
        const auto file =
            archive_of(*this, active_db, {.history = history}, options.filename_override)
                .value_or(unused_name(archive_folder(*this, active_db)));
        write_archive(*this, file, history, title, options);
    }
    // Takes the live file's lock itself, and so stays outside the block that holds it.
    cleanup_old_archives(active_db);
}

void ConversationStore::clear(std::string_view active_db, const ArchiveOptions& options) const {
    const auto title = title_for(*this, live.load(active_db).history);
    {
        // Another request may have added to the conversation while the model was naming it.
        const auto held = live.lock(active_db);
        // Loads the conversation afresh, so messages added during the model call are archived too,
        // though the title was made without them.
        keep_in_archive(*this, active_db, live.load(active_db), title, options);
        live.remove(active_db);
    }
    cleanup_old_archives(active_db);
}

Result<Transcript> ConversationStore::reopen(std::string_view active_db, std::string_view filename,
                                             const ArchiveOptions& options) const {
    // Fails before the model is asked and before the live conversation is touched. The archive is
    // read again below, and only that second read supplies the history.
    if (auto stored = read_archive(active_db, filename); !stored) return stored.error();
    const auto title = title_for(*this, live.load(active_db).history);
    const auto held = live.lock(active_db);
    keep_in_archive(*this, active_db, live.load(active_db), title, options);
    // The live conversation may just have been written into this very archive.
    auto stored = read_archive(active_db, filename);
    if (!stored) return stored.error();
    LiveConversation reopened{.history = history_of(*stored),
                              .archive = fs::path(filename).filename().string()};
    // Replaces the live conversation only once it has been archived. Saving the archive's name
    // with the history lets a later close find its way back to the same file.
    live.save(active_db, reopened);
    return std::move(reopened.history);
}

void ConversationStore::cleanup_old_archives(std::string_view active_db, int days) const {
    // Age goes by the file's last write, not by `archived_at`, so starring an archive or taking
    // its star away starts its days anew. With 90 days, a file written 91 days ago may go and one
    // written 89 days ago stays.
    const auto cutoff = clock::now() - std::chrono::days(days);
    const auto held = live.lock(active_db);
    for (const auto& entry : entries_of(archive_folder(*this, active_db))) {
        if (entry.path().extension() != ".json") continue;
        std::error_code failed;
        const auto written = std::chrono::file_clock::to_sys(entry.last_write_time(failed));
        // A file whose time cannot be read is kept. The star is looked up last, so only files that
        // are old enough are opened.
        if (!failed && written < cutoff && !is_favourite(entry).value_or(true))
            fs::remove(entry, failed);
    }
}

void ConversationStore::purge(std::string_view active_db) const {
    const auto held = live.lock(active_db);
    auto outcome = files::remove(live.path(active_db));
    for (const auto& entry : entries_of(archive_folder(*this, active_db))) {
        if (entry.is_directory()) continue;
        // Remembers the failure and goes on, so one stubborn file does not keep the others from
        // being deleted. When several fail, the last is the one thrown.
        if (auto removed = files::remove(entry); !removed) outcome = removed;
    }
    outcome.or_throw();
}

}  // namespace velmora::web
