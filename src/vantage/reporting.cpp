/*
 * Makes a single plain-text model call and turns a failed or blank reply into a failure, which the
 * simpler form flattens to an empty string.
 */
#include "vantage/reporting.hpp"

#include "inference/context.hpp"
#include "physics/ends.hpp"
#include "support/text.hpp"

namespace velmora::vantage {

Result<std::string> ask_for_prose(const inference::ModelEntry& model, std::string_view prompt,
                                  inference::CallOptions options) {
    // Overrides the caller's choice, but only in this function's own copy of the options.
    options.use_json = false;
    const auto reply = model(prompt, options);
    if (const auto* failure = reply.failure()) return Failure{failure->message};
    auto text = reply.text_or_empty();
    if (text::is_blank(text)) {
        constexpr std::string_view EMPTY = "The model's reply was empty.";
        // The call itself succeeded, so a blank reply has to be reported here.
        inference::note_model_failure(EMPTY);
        return Failure{std::string(EMPTY)};
    }
    return text;
}

std::string ask_prose(const inference::ModelEntry& model, std::string_view prompt,
                      inference::CallOptions options) {
    return ask_for_prose(model, prompt, options).value_or("");
}

bool is_pillar(std::string_view end_id) {
    return end_id.starts_with(physics::BOUGH_PREFIX);
}

}  // namespace velmora::vantage
