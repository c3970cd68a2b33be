/*
 * Decides by word lists whether a typed reply agrees to something. The main test turns down a
 * reply that opens with a plain no, blanks out negated clauses and searches the rest for whole
 * phrases. Ratifying a maxim and settling a premise are this same test with different lists, the
 * first with a limit on length. The two tests on the whole reply or its opening do not look at
 * negation.
 */
#include "engine/foundation/consent.hpp"

#include <algorithm>
#include <string>

#include "support/regex.hpp"

namespace velmora::engine {
namespace {

// A reply of 35 words can still ratify, one of 36 cannot, whatever it says.
constexpr std::size_t MAX_RATIFICATION_WORDS = 35;

// clang-format off
constexpr std::string_view RATIFICATION_SIGNALS[] = {
    "yes", "correct", "exactly", "right", "that's it", "that captures it", "that's right",
    "i agree", "agreed", "precisely", "that's the principle", "yes that", "yes, that", "i think so",
    "i would say so", "fair", "accurate", "good maxim", "good formulation", "that will do",
    "let's test", "let us test", "test it", "no further", "no refinement", "you have found",
    "you have captured", "you have identified", "that is correct", "that is accurate",
    "that is good", "that is a good", "that works", "sounds right", "sounds good", "that's correct",
    "good enough", "that captures", "i accept", "we can test", "ready to test", "confirmed",
    "confirm", "proceed",
};

constexpr std::string_view PREMISE_SIGNALS[] = {
    "yes", "agreed", "correct", "right", "i agree", "that's right", "that is right", "fair",
    "settle it", "mark it", "treat it as settled", "yes, settle", "yes settle", "yes, treat",
    "confirm", "confirmed",
};
// clang-format on

std::string normalised(std::string_view words) {
    return text::straighten_apostrophes(text::lower(text::trim(words)));
}

// Punctuation before the "no" is skipped. The word after it can lift the refusal: "No, that's
// right" is refused, but "no further questions" goes on and matches "no further" among the
// ratification signals.
bool opens_with_no(std::string_view reply) {
    static const Regex plain_no(R"(\W*no\b(?!\s+(?:further|refinement|changes|problem)))");
    return plain_no.match_start(reply).has_value();
}

/// Blanks out each negation and the rest of its clause, so that no phrase is found in or across it.
std::string without_negated_words(std::string_view reply) {
    // A hyphen inside a word is no dash, and so ends no clause.
    static const Regex negated(R"(\b(?:not|cannot|never|dont|\w*n't)\b)"
                               R"((?:[^,;:.!?\x{2012}-\x{2015}-]++|\b-\b)*+)");
    return negated.replace(reply, "|");
}

}  // namespace

bool gives_consent(std::string_view reply, text::Phrases phrases) {
    static const Regex alright(R"(\balright\b)");
    const auto said = alright.replace(normalised(reply), "right");
    // Has to be tested separately, since "no" is not among the negations that are blanked out
    // below.
    if (opens_with_no(said)) return false;
    const auto affirmed = without_negated_words(said);
    return std::ranges::any_of(phrases, [&](std::string_view phrase) {
        return text::contains_word(affirmed, normalised(phrase));
    });
}

bool is_whole_answer(std::string_view reply, text::Phrases phrases) {
    const auto said = text::trim_right(normalised(reply), ".,!?");
    return std::ranges::any_of(phrases,
                               [&](std::string_view phrase) { return said == normalised(phrase); });
}

bool opens_with_word(std::string_view reply, text::Phrases words) {
    const auto said = normalised(reply);
    return std::ranges::any_of(
        words, [&](std::string_view word) { return text::find_word(said, normalised(word)) == 0; });
}

bool is_ratification(std::string_view reply) {
    return text::words(reply).size() <= MAX_RATIFICATION_WORDS &&
           gives_consent(reply, RATIFICATION_SIGNALS);
}

bool settles_premise(std::string_view reply) {
    return gives_consent(reply, PREMISE_SIGNALS);
}

}  // namespace velmora::engine
