#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "search/search_client.hpp"
#include "support/terminal.hpp"

namespace velmora::engine::cli {

/// An empty text is not shown.
struct SearchRequest {
    std::string query;
    search::SearchOptions options;
    /// Shown just before the search.
    std::string announcement;
    /// Shown when search is switched off.
    std::string_view unavailable;
};

/// Nothing when search is switched off. A search that went wrong has `failed`, and has said so.
std::optional<search::SearchResult> run_search(Terminal& terminal, const SearchRequest& request);

}  // namespace velmora::engine::cli
