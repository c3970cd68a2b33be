#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "search/search_result.hpp"

namespace velmora::engine::phases {

/// Whether the person asks for something to be looked up, and in no moral terms.
bool has_research_intent(std::string_view user_input);

/// Searches the web and condenses the results into a few numbered claims; nothing when the search
/// or the model is unavailable or fails.
std::optional<std::string> run_research_synthesis(std::string_view user_input);

/// The results in the light of the person's brief; as they were found when no model answers.
std::string orient_search_results(const search::SearchResult& results, std::string_view query,
                                  std::string_view personal_brief);

}  // namespace velmora::engine::phases
