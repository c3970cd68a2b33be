/*
 * Replies to small talk, from the clock when the message holds a time word and from a model
 * otherwise. The model's text is cut, checked for a bare admission of ignorance and replaced by a
 * fixed question when nothing is left. A model call that throws ends in a fixed sentence too, so
 * the caller has something to show.
 */
#include "engine/phases/casual.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/phases/prompts.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

// Both lists are in lower case because the texts are lowered before the comparison.
constexpr std::string_view TIME_WORDS[] = {"time", "day", "date", "today"};
constexpr std::string_view IGNORANCE_PHRASES[] = {"i don't know", "i do not know", "i have no idea",
                                                  "i'm not sure", "i don't have information"};

bool only_admits_ignorance(std::string_view reply) {
    return text::length(reply) < 30 && text::contains_any(text::lower(reply), IGNORANCE_PHRASES);
}

std::string model_reply(std::string_view user_input, std::string_view brief,
                        std::string_view date) {
    const auto background = fill_if_given(prompts::casual_background, {{"brief", brief}});
    const auto prompt =
        fill(prompts::casual_reply,
             {{"date", date}, {"background", background}, {"user_input", user_input}});
    CallOptions options{.max_tokens = 800, .temperature = 0.6};
    // A brief moves the call to the counsel type; without one the default call type stands.
    if (!brief.empty()) options.call_type = CallType::Counsel;

    const auto written = ask_text(prompt, options).value_or("");
    // A model may run on and write the next speaker's lines itself. "Sure. User: thanks" is cut to
    // "Sure."
    const auto reply = text::trim(text::before(text::before(written, "User:"), "System:"));
    if (only_admits_ignorance(reply)) {
        return "I'd like to help, but I need more context. Could you tell me more about what "
               "you're trying to accomplish?";
    }
    // Catches both a call that gave nothing and a reply that was cut away entirely.
    return text::or_else(reply, "Could you tell me more about that?");
}

}  // namespace

std::string generate_casual_response(std::string_view user_input, std::string_view personal_brief) {
    // Read once, so that the time and the date belong to the same moment even at midnight.
    const auto now = clock::now();
    const auto date = clock::format_local(now, "%A, %B %d, %Y");
    if (text::contains_any_word(text::lower(user_input), TIME_WORDS)) {
        return fmt::format("It is currently {} on {}. The substrate is synchronized. Do you wish "
                           "to continue the inquiry?",
                           clock::format_local(now, "%H:%M"), date);
    }
    return attempt_aloud("[CASUAL RESPONSE ERROR]: ",
                         [&] { return model_reply(user_input, personal_brief, date); })
        .value_or("I'm here to help. Could you rephrase what you're trying to accomplish?");
}

}  // namespace velmora::engine::phases
