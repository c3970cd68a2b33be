/*
 * Runs a search for the terminal and keeps what it found for the dialogue. The second function
 * builds on the first, storing one rendering of the result for the model and printing another for
 * the person.
 */
#include "engine/cli/search_step.hpp"

#include "search/presentation.hpp"

namespace velmora::engine::cli {

std::optional<search::SearchResult> run_search(Terminal& terminal, const SearchRequest& request) {
    const auto* client = search::available_search_client();
    // The client is checked before the announcement, so a search that cannot run is not announced.
    if (!client) {
        if (!request.unavailable.empty()) terminal.print(request.unavailable);
        return std::nullopt;
    }
    if (!request.announcement.empty()) terminal.print(request.announcement);
    return client->search(request.query, request.options);
}

bool update_search_context(Session& session, const std::string& query,
                           std::string_view unavailable) {
    const auto found = run_search(
        session.terminal, {.query = query,
                           .options = {.max_results = 3},
                           .announcement = fmt::format("\n[SEARCH]: Querying: \"{}\"", query),
                           .unavailable = unavailable});
    // Returning here leaves the context of an earlier search in place.
    if (!found || found->failed()) return false;
    session.search_context = search::format_for_llm(*found);
    session.terminal.print(search::format_verdict_display(*found));
    return true;
}

}  // namespace velmora::engine::cli
