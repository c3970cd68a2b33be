#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "engine/foundation/verdict.hpp"
#include "engine/verdict/transducer.hpp"

/// Fixed wording around a verdict, the same in both programs.
namespace velmora::engine::verdict {

/// Stands in for the verdict on a maxim that a model rated, but on no end that could be read.
inline constexpr std::string_view TRANSDUCER_ERROR_TEXT =
    "[SYSTEM]: The physics engine could not map structural impacts for this maxim — the "
    "consequence simulation did not produce enough structural information. This is not an "
    "approval. Please rephrase the maxim and try again.";

/// Stands in for the verdict on a maxim that no model rated: the call failed at the provider or
/// was cut off, which says nothing about the maxim.
inline constexpr std::string_view NO_ANSWER_TEXT =
    "[SYSTEM]: The language model did not answer, so this maxim has not been assessed. This is not "
    "an approval, and nothing is wrong with the maxim: the same maxim can be tried again as it "
    "is.";

/// Stands in for the verdict on a maxim whose ratings were given in no form that could be read.
inline constexpr std::string_view UNREADABLE_RATINGS_TEXT =
    "[SYSTEM]: The language model gave a reply that could not be read as ratings, so this maxim "
    "has not been assessed. This is not an approval, and nothing is wrong with the maxim: the "
    "same maxim can be tried again as it is.";

/// What stands in for the verdict on a maxim that could not be assessed.
constexpr std::string_view unassessed_text(RatingShortfall shortfall) {
    switch (shortfall) {
        case RatingShortfall::Unanswered: return NO_ANSWER_TEXT;
        case RatingShortfall::Unreadable: return UNREADABLE_RATINGS_TEXT;
        case RatingShortfall::Unmapped: break;
    }
    return TRANSDUCER_ERROR_TEXT;
}

/// How each program leads into the footnote.
inline constexpr std::string_view TERMINAL_FOOTNOTE = "—\nNote: this";
inline constexpr std::string_view WEB_FOOTNOTE = "\n\n%%FOOTNOTE%%This";

/// What a verdict on this track does not decide.
std::string track_scope_footnote(Track track, std::string_view opening = TERMINAL_FOOTNOTE);

/// A hint, to append to the reply, when the answer is worded as the other track expects; otherwise
/// empty.
std::string track_mismatch_note(std::string_view user_input, Track track);

/// The reply to a switch to this track.
std::string track_switched_note(Track track);

/// The transcript's entry by which later turns know of a verdict.
std::string determination_line(Verdict verdict, std::string_view maxim, Track track);

}  // namespace velmora::engine::verdict
