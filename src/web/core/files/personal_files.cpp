/*
 * Reads and extends the texts and lists kept beside a person's graph, leaving paths, locks and
 * link checks to the side-file constants.
 */
#include "web/core/files/personal_files.hpp"

#include <fmt/format.h>

#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::web {

std::string read_personal_context(std::string_view db_path) {
    return CONTEXT_FILE.read(db_path);
}

std::string read_personal_ledger(std::string_view db_path) {
    return LEDGER_FILE.read(db_path);
}

void append_ledger_entry(std::string_view db_path, std::string_view entry_text) {
    // An entry becomes a "---" line, the local date and the trimmed text, each on its own line.
    LEDGER_FILE.append(db_path,
                       fmt::format("\n---\n{}\n{}\n", local_date(), text::trim(entry_text)));
}

void append_think_opening(std::string_view active_db, std::string_view opening,
                          std::size_t max_keep) {
    THINK_OPENINGS_FILE.update(active_db, [&](std::vector<std::string>& openings) {
        openings.emplace_back(opening);
        // Cutting after adding keeps the newest: with five stored and a limit of five, the sixth
        // pushes out the oldest.
        openings = lists::last(openings, max_keep);
    });
}

}  // namespace velmora::web
