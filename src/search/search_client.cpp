/*
 * Sends a query to the Tavily service and reshapes its JSON reply into a search result. Each
 * failure on the way, from the transport to the decoding, ends in one place, where it is reworded,
 * printed and turned into a fallback result. One client is kept for the process behind a mutex,
 * which covers finding and making it but not the searches themselves.
 */
#include "search/search_client.hpp"

#include <mutex>

#include "http/client.hpp"
#include "inference/endpoint.hpp"
#include "settings/settings.hpp"
#include "support/console.hpp"
#include "support/environment.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::search {
namespace {

// The comparison is strict: a score of exactly 0.6 still asks for the basic search.
constexpr double DEEP_SEARCH_ABOVE = 0.6;
constexpr std::size_t MOST_ANCHORS = 5;
constexpr std::size_t FACT_LENGTH = 300;
// Stands in for a missing score, so that such a page does not look like one the service scored at
// zero.
constexpr double UNSCORED_PEDIGREE = 0.5;
constexpr clock::Seconds TIMEOUT{60};

// Guards `process_client` below; hold it for every read or change of that variable.
std::mutex client_mutex;
std::optional<VelmoraSearchClient> process_client;

/// The service's reply, in which any field may be null.
struct FoundPage {
    std::optional<std::string> content;
    std::optional<std::string> title;
    std::optional<std::string> url;
    std::optional<double> score;
};
VELMORA_RECORD(FoundPage, content, title, url, score)

struct ServiceReply {
    std::optional<std::string> answer;
    std::vector<FoundPage> results;
};
VELMORA_RECORD(ServiceReply, answer, results)

Result<ServiceReply> ask_service(const std::string& api_key, std::string_view query,
                                 const SearchOptions& options) {
    const auto base = environment::get("TAVILY_BASE_URL").value_or("https://api.tavily.com");
    // Trimming the slash lets a configured base address end with or without one and still give the
    // same path.
    auto request = http::json_request(
        text::trim_right(base, "/") + "/search",
        {{"query", query},
         {"search_depth", options.ie_score > DEEP_SEARCH_ABOVE ? "advanced" : "basic"},
         {"max_results", options.max_results},
         {"include_answer", true},
         {"include_raw_content", false}},
        {{"Authorization", "Bearer " + api_key}});
    request.timeout = TIMEOUT;
    // The key travels in a header, so the request also names it as a secret.
    request.secrets = {api_key};

    const auto response = http::send(request);
    if (!response) return Failure{response.error().message};
    // Bytes that are not valid UTF-8 are repaired first, so that one bad character in a page's
    // text need not cost the whole reply.
    const auto body = json::parse(text::repair_utf8(response->body));
    if (!body) return Failure{"The reply is not JSON: " + body.error().message};
    auto reply = json::decode<ServiceReply>(*body);
    if (!reply) return Failure{"The reply cannot be read: " + reply.error().message};
    return std::move(*reply);
}

// Null fields become empty texts and a null score becomes 0.5; a score of 0.876 is kept as 0.88.
TruthAnchor anchor_of(const FoundPage& page) {
    return {.fact = text::head(page.content.value_or(""), FACT_LENGTH),
            .title = page.title.value_or(""),
            .source = page.url.value_or(""),
            .pedigree = numbers::round_to(page.score.value_or(UNSCORED_PEDIGREE), 2)};
}

SearchVerdict verdict_of(const std::string& answer, const std::vector<TruthAnchor>& anchors) {
    const auto best = anchors.empty() ? TruthAnchor{.fact = "No results found."} : anchors.front();
    return {.summary = text::or_else(answer, best.fact),
            .confidence = best.pedigree,
            .claim_validity = answer.empty() ? ClaimValidity::Partial : ClaimValidity::Verified};
}

SearchResult parse_response(const ServiceReply& reply, std::string_view query, double ie_score) {
    const auto answer = reply.answer.value_or("");
    // Every page is converted before the cut, because the sources list them all: a reply with
    // eight pages gives five anchors and eight sources.
    const auto anchors = lists::map(reply.results, anchor_of);
    return {.query = std::string(query),
            .ie_score_at_query = ie_score,
            .direct_answer = answer,
            .truth_anchors = lists::first(anchors, MOST_ANCHORS),
            .verdict = verdict_of(answer, anchors),
            .sources = lists::map(anchors, &TruthAnchor::source)};
}

// The error is set even when it is empty, which is what marks the result as failed. Trimming then
// leaves "Search unavailable." without a trailing space. The verdict keeps its defaults, unknown
// and with no confidence.
SearchResult fallback_response(std::string_view query, const std::string& error) {
    return {.query = std::string(query),
            .verdict = {.summary = text::trim("Search unavailable. " + error)},
            .error = error};
}

}  // namespace

// `available_` is worked out from the member, as the parameter has already been moved from. This
// relies on `api_key_` being declared first in the class.
VelmoraSearchClient::VelmoraSearchClient(std::string api_key)
    : api_key_(std::move(api_key)),
      available_(!api_key_.empty() && http::Headers{{"Authorization", api_key_}}.safe_to_send()) {
    console::line("[SEARCH CLIENT]: {}",
                  available_ ? "Tavily connected (live search active)"
                             : "Init failed: the key is empty or holds a control character");
}

SearchResult VelmoraSearchClient::search(std::string_view query,
                                         const SearchOptions& options) const {
    if (!available_) return fallback_response(query, "");
    // Calling `value()` inside the attempt brings a returned failure and a thrown one to the same
    // branch below.
    const auto reply = attempt([&] { return ask_service(api_key_, query, options).value(); });
    if (reply) return parse_response(*reply, query, options.ie_score);
    const auto failure = inference::in_providers_words(reply.error().message);
    console::line("[SEARCH ERROR]: {}", failure);
    return fallback_response(query, failure);
}

// Once a client exists, a key passed here is ignored until the client is forgotten. An empty key
// passed in does not fall through to the settings or the environment; it gives null. Nothing is
// stored in that case, so a later call looks again.
const VelmoraSearchClient* get_search_client(std::optional<std::string> api_key) {
    const std::scoped_lock lock(client_mutex);
    if (process_client) return &*process_client;
    if (!api_key) api_key = settings::current().tavily_api_key;
    if (!api_key) api_key = environment::get("TAVILY_API_KEY");
    if (!api_key) console::line("[SEARCH]: No TAVILY_API_KEY in velmora_settings");
    if (!api_key || api_key->empty()) return nullptr;
    // The pointer leads into the static optional, so it stays good only until the client is reset.
    return &process_client.emplace(std::move(*api_key));
}

// A client is made even for a key that cannot be sent, so its presence alone does not mean that
// search works.
const VelmoraSearchClient* available_search_client() {
    const auto* client = get_search_client();
    return client && client->is_available() ? client : nullptr;
}

void forget_search_client() {
    const std::scoped_lock lock(client_mutex);
    process_client.reset();
}

}  // namespace velmora::search
