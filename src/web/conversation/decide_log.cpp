/*
 * Appending turns the assessed options into a `Choice` and writes it as one line of JSON; reading
 * takes the file apart and decodes each line by itself, so that damage stays within its line. Both
 * go through `stored_bytes`, the writer just to see how the file ends. Writing happens under the
 * file's lock.
 */
#include "web/conversation/decide_log.hpp"

#include "support/console.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/core/files/personal_files.hpp"

namespace velmora::web::conversation {
namespace {

/// Not checked for UTF-8 as a whole, so that a bad byte costs one line.
std::string stored_bytes(std::string_view db_path) {
    // `value()` throws when the file cannot be read, while a missing file gives an empty text.
    return files::read(DECIDE_LOG_FILE.path(db_path)).value().value_or("");
}

LoggedOption logged(const engine::assessment::OptionResult& option) {
    LoggedOption entry{.name = option.name, .ie = option.ie, .verdict = option.verdict};
    for (const auto& rating : option.impact_list) {
        const auto severity = json::field(rating, "severity");
        // An absent severity counts as neutral, so such a rating leaves no tag.
        if (severity.absent() ||
            physics::parse_severity(severity.text_or()) == physics::Severity::Neutral) {
            continue;
        }
        entry.boughs.push_back({json::field(rating, "id").text(), severity.text()});
    }
    return entry;
}

std::optional<Choice> parse_choice(std::string_view line) {
    if (!text::is_valid_utf8(line)) return std::nullopt;
    const auto record = json::parse(line);
    if (!record || !record->is_object()) return std::nullopt;
    return read_what_fits<Choice>(*record);
}

}  // namespace

// The pointer leads into `options`, so it lasts no longer than this `Choice`.
const LoggedOption* Choice::chosen_option() const {
    return lists::find(options, chosen, &LoggedOption::name);
}

void append_decide_log_entry(std::string_view db_path, std::string_view situation,
                             const engine::assessment::OptionResults& options,
                             std::string_view chosen) {
    const Choice choice{.date = local_date(),
                        .situation = std::string(situation),
                        .options = lists::map(options, logged),
                        .chosen = std::string(chosen)};
    // Held to the end, so that no other holder of the lock can write between the look at the last
    // byte and the append.
    const auto held = DECIDE_LOG_FILE.lock(db_path);
    // A crash can leave half a line, which must not take this record with it.
    const auto before = stored_bytes(db_path);
    // A file that ends in `{"date": "20` gets a newline first: the fragment becomes one damaged
    // line, and the new record starts on its own.
    const bool torn = !before.empty() && !before.ends_with('\n');
    DECIDE_LOG_FILE.append(db_path, (torn ? "\n" : "") + json::dump(json::encode(choice)) + "\n");
}

DecideLog read_decide_log(std::string_view db_path) {
    const auto lines = text::split(text::normalize_newlines(stored_bytes(db_path)), "\n");
    DecideLog log;
    // Blank lines are passed over but still counted, so the reported number matches the file.
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (text::is_blank(lines[index])) continue;
        if (auto choice = parse_choice(lines[index])) {
            log.push_back(*std::move(choice));
        } else {
            console::line("[DECIDE LOG]: Skipped line {} of {}, which is damaged.", index + 1,
                          DECIDE_LOG_FILE.path(db_path).string());
        }
    }
    return log;
}

}  // namespace velmora::web::conversation
