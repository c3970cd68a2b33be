/*
 * Decides whether an utterance asks for research, runs the search and has a model condense what
 * was found. Moral wording rules research out before the markers are tried. The synthesis passes
 * from the search client through the prompt to the model and is cut to a word limit; a gap at one
 * of these steps yields no value instead of an error. Orienting results for the person is left to
 * the search module, which receives the model call as a callback.
 */
#include "engine/phases/research.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/phases/prompts.hpp"
#include "search/presentation.hpp"
#include "search/search_client.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

constexpr std::string_view RESEARCH_EXCLUSIONS[] = {
    "should", "ought", "permissible", "wrong", "right", "moral", "ethical", "i may", "one ought"};

/// In anything shorter, "find" is likelier to be about one's keys.
constexpr std::size_t SHORTEST_FIND_REQUEST = 5;
constexpr std::size_t LONGEST_SYNTHESIS = 400;

// Up to 400 words the text is returned untouched, line breaks included. A longer one is rejoined
// with single spaces and cut after its last sentence mark, so that it doesn't stop in
// mid-sentence; without such a mark, the first 400 words stay as they are.
std::string cap_words(std::string synthesis) {
    const auto words = text::words(synthesis);
    if (words.size() <= LONGEST_SYNTHESIS) return synthesis;
    const auto kept = text::join(lists::first(words, LONGEST_SYNTHESIS), " ");
    const auto last_mark = kept.find_last_of(".!?");
    return last_mark == std::string::npos || last_mark == 0 ? kept : kept.substr(0, last_mark + 1);
}

std::optional<std::string> synthesise(std::string_view query) {
    const auto* client = search::available_search_client();
    if (!client) return std::nullopt;
    const auto results = client->search(query);
    if (results.failed()) return std::nullopt;

    const auto prompt = fill(prompts::research_synthesis,
                             {{"query", query}, {"results", search::format_for_llm(results)}});
    auto synthesis =
        ask_text(prompt, {.max_tokens = 450, .temperature = 0.3}, {.strip_artifacts = true});
    if (!synthesis) return std::nullopt;
    return cap_words(std::move(*synthesis));
}

}  // namespace

bool has_research_intent(std::string_view user_input) {
    static const Regex RESEARCH_MARKERS(
        R"(\b(?:look\s+up|recent\s+work\s+on|what(?:\s+is|'?s)\s+the\s+latest)\b)");
    const auto lowered = text::lower(user_input);
    // One excluded word outweighs the markers: "look up whether this is wrong" is no research
    // request.
    if (text::contains_any(lowered, RESEARCH_EXCLUSIONS)) return false;
    // The markers count at any length, "find" only from five words on: "find my keys" has three
    // and fails, "find me a good paper" has five and passes.
    return RESEARCH_MARKERS.found_in(lowered) ||
           (text::contains_word(lowered, "find") &&
            text::words(lowered).size() >= SHORTEST_FIND_REQUEST);
}

std::optional<std::string> run_research_synthesis(std::string_view user_input) {
    return attempt_aloud("[RESEARCH SYNTHESIS ERROR]: ", [&] { return synthesise(user_input); })
        .value_or(std::nullopt);
}

std::string orient_search_results(const search::SearchResult& results, std::string_view query,
                                  std::string_view personal_brief) {
    return search::synthesize_for_user(
        results, query, personal_brief, [](const search::SynthesisCall& call) {
            return ask_text(call.prompt, {.call_type = CallType::Counsel,
                                          .max_tokens = call.max_tokens,
                                          .temperature = call.temperature});
        });
}

}  // namespace velmora::engine::phases
