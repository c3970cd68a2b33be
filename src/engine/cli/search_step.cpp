#include "engine/cli/search_step.hpp"

namespace velmora::engine::cli {

std::optional<search::SearchResult> run_search(Terminal& terminal, const SearchRequest& request) {
    const auto* client = search::get_search_client();
    if (!client || !client->is_available()) {
        if (!request.unavailable.empty()) terminal.print(request.unavailable);
        return std::nullopt;
    }
    if (!request.announcement.empty()) terminal.print(request.announcement);
    return client->search(request.query, request.options);
}

}  // namespace velmora::engine::cli
