#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"
#include "engine/decision/restructuring.hpp"
#include "search/search_result.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

namespace velmora::engine::decision {

/// What is known of one decision.
struct Comparison {
    assessment::OptionResults options;
    /// About the person's graph; may be empty.
    std::string context_block;
    /// As the person confirmed it.
    std::optional<ArgumentStructure> argument_structure;
    /// Oldest first, each line with its speaker's label. The caller adds to it.
    std::vector<std::string> history;
};

/// Exactly one of the two is given, and it is not empty.
struct ComparisonReply {
    std::optional<std::string> response;
    /// A fact to look up first; see `search_and_ask_again`.
    std::optional<std::string> search_query;
};
VELMORA_RECORD(ComparisonReply, response, search_query)

/// One Socratic turn. It may ask for a search even when it was given results, so the caller bounds
/// the repeats. When no model answers, the response is a fixed text.
ComparisonReply run_wisdom_comparison_turn(const Comparison& comparison,
                                           std::string_view user_input,
                                           std::string_view search_context = "");

struct SearchedReply {
    ComparisonReply reply;
    /// What the turn was shown of the results.
    std::string search_context;
};

/// Searches the web, hands the results to `show`, if given, and takes the turn once more. Nothing
/// when search is switched off; then, as after a failure, the first reply stands.
Result<std::optional<SearchedReply>> search_and_ask_again(
    std::string_view query,
    const std::function<ComparisonReply(std::string_view search_context)>& take_turn,
    const std::function<void(const search::SearchResult&)>& show = {});

}  // namespace velmora::engine::decision
