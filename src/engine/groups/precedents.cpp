/*
 * Keeps a log of verdicts in a Markdown file per organisation and returns its latest entries as
 * prompt text. Each record opens with a "## " heading, and that marker is also what `read_records`
 * splits on, so the writer and the reader must agree on it. Values are flattened to one line
 * before they are written, which keeps the marker from appearing at the start of a line inside a
 * record.
 */
#include "engine/groups/precedents.hpp"

#include "engine/foundation/file_names.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::groups {
namespace {

/// A line break in a value could open a heading, and so forge a record.
std::string on_one_line(std::string_view value) {
    // Turns "a\n## b" into "a ## b", which no longer splits. The repair matters too, because
    // `read_records` rejects a whole file that is not valid UTF-8.
    return text::join(text::lines(text::repair_utf8(value)), " ");
}

/// Each without its heading's marker, oldest first.
Result<std::vector<std::string>> read_records(const std::filesystem::path& file) {
    const auto content = files::read(file);
    if (!content) return content.error();
    const auto log = content->value_or("");
    if (!text::is_valid_utf8(log)) return Failure{file.string() + " is not UTF-8 text"};

    std::vector<std::string> records;
    // Trimming removes the line break before the first heading, so one is put back to let that
    // heading match the separator like the others. "\n## A\n## B" gives "", "A" and "B", and the
    // blank piece is dropped.
    for (const auto& piece : text::split("\n" + text::trim(log), "\n## ")) {
        if (!text::is_blank(piece)) records.push_back(text::trim(piece));
    }
    return records;
}

}  // namespace

std::filesystem::path org_precedent_path(std::string_view org_name) {
    return named_data_file(org_name, PRECEDENTS_SUFFIX);
}

void append_org_precedent(std::string_view org_name, const Precedent& precedent) {
    const auto record = fmt::format(
        "\n## {}\n**Rule tested:** {}\n**Proposer:** {}\n**Verdict:** {}"
        "\n**Structural reason:** {}\n",
        clock::format_local(clock::now(), "%Y-%m-%d %H:%M"), on_one_line(precedent.maxim),
        on_one_line(precedent.proposer), precedent.verdict, on_one_line(precedent.reason));
    if (const auto written = files::append(org_precedent_path(org_name), record); !written) {
        console::line("[PRECEDENT LOG]: Write failed: {}", written.error().message);
    }
}

std::string load_org_precedents(std::string_view org_name, std::size_t count) {
    const auto records = read_records(org_precedent_path(org_name));
    if (!records) {
        console::line("[PRECEDENT LOG]: Read failed: {}", records.error().message);
        return "";
    }
    const auto shown = lists::last(*records, count);
    if (shown.empty()) return "";
    // The split took the markers away, so the format restores the first one and the join restores
    // the rest.
    return fmt::format(
        "PRIOR RULE HISTORY FOR THIS ORGANISATION (last {} verdict(s) — read-only context):"
        "\n\n## {}",
        shown.size(), text::join(shown, "\n\n## "));
}

}  // namespace velmora::engine::groups
