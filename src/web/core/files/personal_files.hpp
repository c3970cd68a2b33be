#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "web/core/files/side_file.hpp"

namespace velmora::web {

/// What the person has written about themselves.
inline constexpr TextSideFile CONTEXT_FILE{"_context.md"};
/// Their dated insights; it only grows.
inline constexpr TextSideFile LEDGER_FILE{"_ledger.md"};
/// The latest openings of Reflect, oldest first, so that the next can differ.
inline constexpr JsonSideFile<std::vector<std::string>> THINK_OPENINGS_FILE{"_think_openings.json"};
/// One line of JSON for each comparison that Decide made.
inline constexpr TextSideFile DECIDE_LOG_FILE{"_decide_log.jsonl"};

std::string read_personal_context(std::string_view db_path);
std::string read_personal_ledger(std::string_view db_path);
void append_ledger_entry(std::string_view db_path, std::string_view entry_text);

void append_think_opening(std::string_view active_db, std::string_view opening,
                          std::size_t max_keep = 5);

}  // namespace velmora::web
