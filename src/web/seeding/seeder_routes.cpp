/*
 * Answers a request for a seeded graph with a proposal that one model call writes. The handler
 * turns away sessions on another track and blank descriptions before it spends time on uploads,
 * search or the model. Text from the uploads and, when asked for, from a web search goes into a
 * single prompt. The model's JSON is then checked and adjusted step by step, and what these steps
 * throw becomes a 500 answer.
 */
#include <array>
#include <stdexcept>
#include <string>

#include "engine/foundation/llm.hpp"
#include "http/form.hpp"
#include "physics/ends.hpp"
#include "search/presentation.hpp"
#include "search/search_client.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/result.hpp"
#include "support/text.hpp"
#include "web/core/access/sessions.hpp"
#include "web/seeding/documents.hpp"
#include "web/seeding/handlers.hpp"
#include "web/seeding/prompts.hpp"

namespace velmora::web::seeding {
namespace {

/// So that documents that claim many pages, or whose pages or fonts inflate without end, hold up
/// no request for long and take no more memory than a large ordinary document.
constexpr DocumentLimits DOCUMENT_LIMITS{
    .length = 12'000, .time = std::chrono::seconds(5), .memory = 64 << 20, .pages = 500};
/// Two readings at once hold at most twice a reading's memory, whatever the number of requests.
constexpr std::ptrdiff_t PDF_READERS_AT_ONCE = 2;
constexpr std::size_t QUERY_LENGTH = 200;
constexpr std::size_t SUMMARY_LENGTH = 2'000;
// The summary is cut twice: to 2'000 for the prompt, then to 300 for the response, which shows
// only the beginning of what the model was given.
constexpr std::size_t SUMMARY_PREVIEW_LENGTH = 300;
constexpr std::size_t EXCERPT_LENGTH = 200;
constexpr std::size_t TAG_LENGTH = 12;

struct SeedGenerateForm {
    std::string session_id;
    /// Of the institution.
    std::string description;
    /// On for "true", "1" or "yes" in any case.
    std::string search = "false";
    /// Read as PDF when the name ends in ".pdf", else as text.
    http::Uploads files;

    static constexpr std::array REQUIRED{"session_id", "description"};
};
VELMORA_RECORD(SeedGenerateForm, session_id, description, search, files)

struct SeedGenerateResponse {
    std::string session_id;
    /// A proposed graph for /seed/commit; nothing of it has been written.
    Json proposed = Json::object();
    std::string search_summary;
    /// A sentence for each document that was not read, or not whole, saying why.
    std::vector<std::string> unread;
};
VELMORA_RECORD(SeedGenerateResponse, session_id, proposed, search_summary, unread)

PdfReaders& pdf_readers() {
    // Built at the first call and kept for the life of the process, so that the limit counts the
    // readings of all requests together and not of each one.
    static PdfReaders readers(PDF_READERS_AT_ONCE);
    return readers;
}

bool asks_for_search(std::string_view word) {
    return text::equals_any(text::lower(word), {"true", "1", "yes"});
}

// Search only adds to the prompt, so a missing client or a failed search gives an empty string and
// the generation goes on without it.
std::string search_summary(std::string_view description) {
    const auto* client = search::get_search_client();
    if (!client) {
        console::line("[SEED SEARCH ERROR]: search is not configured (no search key)");
        return "";
    }
    const auto results = client->search(text::head(description, QUERY_LENGTH));
    if (results.failed()) {
        console::line("[SEED SEARCH ERROR]: {}", *results.error);
        return "";
    }
    return text::head(search::format_for_llm(results), SUMMARY_LENGTH);
}

// Empty text drops the heading too, so that the prompt does not announce research or documents
// that it lacks.
std::string framed(std::string_view heading, std::string_view text) {
    return text.empty() ? "" : fmt::format("\n{}\n{}\n", heading, text);
}

std::string seed_prompt(std::string_view contributor_tag, std::string_view description,
                        std::string_view summary, std::string_view documents) {
    return fill(prompts::seed_generation,
                {{"manifold_context", prompts::manifold_context},
                 {"contributor_tag", contributor_tag},
                 {"description", description},
                 {"search_section", framed("LIVE RESEARCH CONTEXT (from web search):", summary)},
                 {"doc_section", framed("UPLOADED DOCUMENT TEXT (excerpted):", documents)}});
}

// ---- The proposal: each step throws `std::invalid_argument` for a shape it cannot take ----

Json& list_under(Json& owner, std::string_view key) {
    if (!owner.is_object())
        throw std::invalid_argument(fmt::format("an entry above '{}' is no map", key));
    // Indexing a map by a missing key adds a null entry, which the next line makes an empty list.
    // So a missing or null list counts as empty, while a string or number there throws.
    auto& list = owner[std::string(key)];
    if (list.is_null()) list = Json::array();
    if (!list.is_array()) throw std::invalid_argument(fmt::format("'{}' is not a list", key));
    return list;
}

// An entry that is no map, or names an unknown end or another relation, only fails the test here
// and does not throw, so one bad link does not cost the whole proposal.
bool is_valid_link(const Json& link) {
    if (!link.is_object()) return false;
    const auto end = json::field(link, "end_id").text_or();
    const auto rel = json::field(link, "rel").text_or();
    return physics::find_end(end) && text::equals_any(rel, {"FURTHERS", "HINDERS"});
}

void keep_valid_links(Json& project) {
    auto& links = list_under(project, "basal_ends");
    // Good links move in order into a new list, so nothing is erased from the list being walked.
    // Of three links whose second names an unknown end, the first and third remain.
    Json kept = Json::array();
    for (auto& link : links) {
        if (is_valid_link(link)) kept.push_back(std::move(link));
    }
    links = std::move(kept);
}

Json shaped(const inference::Reply& reply, std::string_view contributor_tag) {
    if (const auto* failure = reply.failure()) {
        throw std::runtime_error(text::or_else(failure->message, "inference unavailable"));
    }
    const auto* answer = reply.json();
    if (!answer || !answer->is_object() || !answer->contains("stakeholders")) {
        const auto form = answer ? answer->dump() : reply.text_or_empty();
        throw std::invalid_argument("Unexpected response shape: " +
                                    text::head(form, EXCERPT_LENGTH));
    }
    // The reply is const, so the changes below are made on a copy.
    auto proposed = *answer;
    auto& stakeholders = list_under(proposed, "stakeholders");
    if (!stakeholders.empty()) {
        // The contributor's tag overwrites the first stakeholder's id and tag, whatever the model
        // wrote; the others keep theirs. The entry must be tested here, since the loop below looks
        // at it only after these keys are set.
        auto& first = stakeholders.front();
        if (!first.is_object()) throw std::invalid_argument("a stakeholder is no map");
        first["id"] = contributor_tag;
        first["contributor_tag"] = contributor_tag;
    }
    for (auto& stakeholder : stakeholders) {
        for (auto& project : list_under(stakeholder, "projects")) keep_valid_links(project);
    }
    return proposed;
}

SeedGenerateResponse seed_generate(const Session& session,
                                   const http::Form<SeedGenerateForm>& form) {
    if (const auto mode = session->velmora_mode();
        mode != engine::Track::Organization && mode != engine::Track::Test) {
        throw HttpError(400, "Seeder is only available in organization mode.");
    }
    if (text::is_blank(form.description)) throw HttpError(400, "Description is required.");
    const auto documents = document_text(form.files, DOCUMENT_LIMITS, pdf_readers());
    const auto summary = asks_for_search(form.search) ? search_summary(form.description) : "";
    // Without a contributor tag the start of the session id stands in: "session-0123456789" gives
    // "session-0123".
    const auto tag =
        text::or_else(session->contributor_tag, text::head(form.session_id, TAG_LENGTH));
    const auto prompt = seed_prompt(tag, form.description, summary, documents.text);
    // A failed model call and an answer of the wrong shape both throw inside this call, so the one
    // check below answers either with its message.
    const auto proposed = attempt([&] {
        return shaped(engine::call_llm(prompt, {.use_json = true,
                                                .call_type = engine::CallType::Scribe,
                                                .max_tokens = 4000,
                                                .temperature = 0.2}),
                      tag);
    });
    if (!proposed) {
        throw HttpError(500, "Seeding generation failed: " + proposed.error().message);
    }
    return {.session_id = form.session_id,
            .proposed = *proposed,
            .search_summary = text::head(summary, SUMMARY_PREVIEW_LENGTH),
            .unread = documents.unread};
}

}  // namespace

void add_seeder_routes(http::Router& router) {
    router.post("/seed/generate", seed_generate);
}

}  // namespace velmora::web::seeding
