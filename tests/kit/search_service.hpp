#pragma once

#include <string>

#include "http/server.hpp"
#include "kit/sandbox.hpp"
#include "search/search_client.hpp"

namespace velmora::kit {

/// Switches web search on for as long as it lives, against a service on loopback. The test program
/// needs velmora_search and velmora_http.
class SearchService : Scoped {
public:
    explicit SearchService(http::Handler serve) : server_(std::move(serve)) {
        search::forget_search_client();
    }

    /// Gives every query the same answer.
    explicit SearchService(const std::string& answer, int status = 200)
        : SearchService([=](const http::Request&) {
              return http::Response{.status = status, .body = json::dump({{"answer", answer}})};
          }) {}

    ~SearchService() { search::forget_search_client(); }

private:
    http::Server server_;
    ScopedVariable address_{"TAVILY_BASE_URL", server_.url()};
    ScopedVariable key_{"TAVILY_API_KEY", "tvly-test"};
};

}  // namespace velmora::kit
