#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/cli/session.hpp"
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

/// Searches, shows what was found and keeps it as the session's `search_context`. False when there
/// was nothing to keep; `unavailable` is as in a `SearchRequest`.
bool update_search_context(Session& session, const std::string& query,
                           std::string_view unavailable);

}  // namespace velmora::engine::cli
