/*
 * Has a model restate a maxim in plain words and measures how far the restatement departs from the
 * original. When the call fails or gives no text, the maxim itself is returned, so callers have a
 * text to go on with in either case.
 */
#include "engine/phases/restatement.hpp"

#include <optional>

#include "engine/foundation/llm.hpp"
#include "engine/phases/prompts.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"
#include "support/similarity.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

/// From this similarity on, a restatement is only a rewording.
constexpr double SAME_IN_SUBSTANCE = 0.92;

// Lower case and single spaces, so that capitals and line breaks don't count as a change of
// substance.
std::string normalised(std::string_view maxim) {
    return text::join(text::words(text::lower(maxim)), " ");
}

}  // namespace

std::string reformulate_maxim_lsd(std::string_view maxim_text) {
    const auto ask = [&] {
        return ask_text(fill(prompts::restatement, {{"maxim", maxim_text}}),
                        {.call_type = CallType::Light,
                         .temperature = 0.0,
                         .thinking = Thinking::None,
                         .must_be_whole = true});
    };
    const auto restated = attempt_aloud("[LSD SKIP]: ", ask).value_or(std::nullopt);
    if (!restated) return std::string(maxim_text);

    console::line("\n[LSD CLARIFICATION]:");
    console::line("  Original : {}", text::head(maxim_text, 200));
    console::line("  Restated : {}\n", text::head(*restated, 200));
    return *restated;
}

bool lsd_meaningfully_changed(std::string_view original, std::string_view restated) {
    // A similarity of exactly 0.92 still counts as a rewording; only a lower one is a change.
    return text::similarity(normalised(original), normalised(restated)) < SAME_IN_SUBSTANCE;
}

}  // namespace velmora::engine::phases
