#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "search/search_result.hpp"

namespace velmora::search {

/// What a prompt is told of a search that failed. The service's own words stay on the console:
/// they come from outside, and a model would take them for instructions.
inline constexpr std::string_view FAILED_SEARCH = "the search service gave no usable answer";

struct SearchOptions {
    /// Above 0.6 the service searches more deeply.
    double ie_score = 0.0;
    int max_results = 5;
};

/// The Tavily web search service. Thread-safe.
class VelmoraSearchClient {
public:
    /// Sends nothing, and says on the console whether search is active.
    explicit VelmoraSearchClient(std::string api_key);

    /// False when the key could never be sent.
    bool is_available() const { return available_; }

    /// One request, never repeated. A failure is printed and comes back as a result that has
    /// `failed`; it never holds the key. Throws only `Interrupted`.
    SearchResult search(std::string_view query, const SearchOptions& options = {}) const;

private:
    std::string api_key_;
    bool available_;
};

/// The process's client, made on first use with `api_key`, else the settings' `TAVILY_API_KEY`,
/// else the environment's. Null while there is no key: search is then switched off. Thread-safe.
const VelmoraSearchClient* get_search_client(std::optional<std::string> api_key = std::nullopt);

/// The process's client if it can search, else null.
const VelmoraSearchClient* available_search_client();

/// For tests, while nobody uses the client: the next `get_search_client` starts afresh.
void forget_search_client();

}  // namespace velmora::search
