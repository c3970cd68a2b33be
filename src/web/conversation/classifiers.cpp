/*
 * Asks a model short questions about a conversation: whether it calls for another track, what test
 * to offer, and whether the person is asking about the application, which it can then answer from
 * the user guide. Each function fills a prompt with the latest turns and reads the reply
 * leniently, so that an unusable reply becomes "none", no offer, false or a fixed sentence.
 */
#include "web/conversation/classifiers.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/foundation/user_guide.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"
#include "web/conversation/prompts.hpp"

namespace velmora::web::conversation {
namespace {

using engine::CallType;
using engine::Reply;
using engine::Thinking;

// The window limits how much of the history goes into the prompt; callers here pass 4, 6 or 8.
std::string latest_turns(const engine::Transcript& history, std::size_t window) {
    return engine::render_transcript(
        history, {.speakers = {{engine::PHILOSOPHER_ROLE, "Philosopher"}}, .window = window});
}

// Thinking is off because the token limits are small, from 40 to 300, and are meant for the answer
// itself.
Reply ask_briefly(std::string_view prompt, int max_tokens, double temperature) {
    return engine::call_llm(prompt, {.call_type = CallType::Light,
                                     .max_tokens = max_tokens,
                                     .temperature = temperature,
                                     .thinking = Thinking::None});
}

/// The reply's first map, which holds no other; whatever the model adds after it is ignored. Null
/// when there is none.
Json first_flat_map(const Reply& reply) {
    // A reply that carries no text is left to read_map instead of being searched for braces.
    const auto* said = reply.text();
    if (!said) return engine::read_map(reply).value_or(nullptr);
    // Without an opening brace the second search starts at npos and finds nothing either, so the
    // one check on close covers both cases.
    const auto open = said->find('{');
    const auto close = said->find('}', open);
    if (close == std::string::npos) return nullptr;
    // From {"intent": "test"} Hope {this} helps, only the first pair of braces is parsed. A nested
    // map would be cut at its inner closing brace and fail to parse, giving null, so prompts read
    // this way must ask for flat maps.
    return json::parse(said->substr(open, close - open + 1)).value_or(nullptr);
}

}  // namespace

RoutingIntent detect_routing_intent(const engine::Transcript& history) {
    const auto prompt = fill(prompts::routing_intent, {{"transcript", latest_turns(history, 6)}});
    const Json answer = first_flat_map(ask_briefly(prompt, 80, 0.1));
    const auto intent = from_word<Intent>(json::field(answer, "intent").text_or());
    // A null answer, a missing field and a word outside the three intents all end here, as no
    // intent.
    if (!intent) return {.intent = Intent::None, .summary = std::string()};
    return {.intent = *intent, .summary = json::field(answer, "summary").text()};
}

std::optional<TestOffer> formulate_test_offer(const engine::Transcript& history) {
    const auto prompt = fill(prompts::test_offer, {{"transcript", latest_turns(history, 8)}});
    const Json answer =
        engine::read_map(ask_briefly(prompt, 300, 0.3), "[BUILD TEST OFFER ERROR]: ")
            .value_or(nullptr);
    // A missing field becomes an empty string, so the check below also catches a failed reply or
    // half an offer.
    TestOffer offer{.maxim = json::field(answer, "maxim").text_or(),
                    .offer_text = json::field(answer, "offer_text").text_or()};
    if (offer.maxim.empty() || offer.offer_text.empty()) return std::nullopt;
    return offer;
}

bool detect_system_question(std::string_view user_input, const engine::Transcript& prior_history) {
    const auto prompt =
        fill(prompts::system_question,
             {{"transcript", latest_turns(prior_history, 4)}, {"message", user_input}});
    const Json answer = first_flat_map(ask_briefly(prompt, 40, 0.1));
    const auto verdict = json::field(answer, "is_system_question");
    // A model may send the string "False" in place of a boolean. Lowercased it equals "false" and
    // counts as no; a missing field is not truthy and counts as no too.
    return verdict.truthy() && text::lower(verdict.text_or()) != "false";
}

std::string answer_system_question_in_think(std::string_view user_input,
                                            const engine::Transcript& history) {
    // An empty input has no question to quote, so a ready-made request for help takes its place.
    const auto question = user_input.empty() ? std::string(prompts::bare_help)
                                             : fmt::format("Their question: {}", user_input);
    const auto prompt = fill(prompts::system_answer, {{"guide", guide_for_prompt()},
                                                      {"transcript", latest_turns(history, 6)},
                                                      {"question", question}});
    return engine::ask_text(prompt, {.call_type = CallType::Chat,
                                     .max_tokens = 500,
                                     .temperature = 0.3,
                                     .thinking = Thinking::None})
        .value_or(
            "I'm not sure how to answer that here — you can also ask in the Merovan tab, which has "
            "the full system guide.");
}

std::string guide_for_prompt() {
    return engine::read_user_guide().value_or("(System guide unavailable.)");
}

}  // namespace velmora::web::conversation
