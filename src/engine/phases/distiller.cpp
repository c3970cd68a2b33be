/*
 * Sends one statement to the model through a filled prompt and reads a maxim and a goal out of its
 * JSON reply.
 */
#include "engine/phases/distiller.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/phases/prompts.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"

namespace velmora::engine::phases {

DistilledMaxim call_distiller(std::string_view user_input) {
    const auto prompt = fill(prompts::distiller, {{"statement", user_input}});
    const auto ask = [&] {
        return safe_atomic_parse(call_llm(prompt, {.max_tokens = 200, .temperature = 0.2}))
            .value_or(Json());
    };
    // A failed call and an unreadable reply both become an empty `Json`, so the field defaults
    // below apply to either.
    const Json answer = attempt_aloud("[DISTILLER ERROR]: ", ask).value_or(Json());
    return {.formal_maxim = json::field(answer, "formal_maxim").text_or(),
            .latent_end = json::field(answer, "latent_end").text_or(user_input)};
}

}  // namespace velmora::engine::phases
