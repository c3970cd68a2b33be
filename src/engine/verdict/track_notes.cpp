/*
 * Supplies the fixed wording around a verdict: the scope footnote, the hint that an answer sounds
 * like the other track, the reply to a switch and the transcript entry. The track selects the
 * wording, and for the hint the user's own words are searched for set phrases as well. The
 * functions share no state, call no model and can be used in any order.
 */
#include "engine/verdict/track_notes.hpp"

#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

// These are looked up in an answer put in lower case, so a phrase with a capital letter here would
// not be found. "my conduct" does not occur within "my own conduct", so both forms need an entry.
constexpr std::string_view INDIVIDUAL_FRAMING_SIGNALS[] = {
    "my own conduct",     "my conduct",
    "my own rule",        "my rule",
    "my own behavior",    "my behavior",
    "my behaviour",       "my own behaviour",
    "my own practice",    "what i should do",
    "what i ought to do", "what i ought",
    "whether i should",   "my professional conduct",
    "my personal rule",   "my own professional",
    "my own decision",    "my own choice",
    "it is my decision",  "my moral",
};

// Lower case for the same reason. British and American spellings are separate entries, because the
// search does not equate them.
constexpr std::string_view ORG_FRAMING_SIGNALS[] = {
    "our policy",
    "our organization",
    "our organisation",
    "our company",
    "our firm",
    "our institution",
    "as a company",
    "as an organization",
    "as an organisation",
    "the organization should",
    "the organisation should",
    "organizational rule",
    "our collective",
    "our rule",
    "company policy",
    "firm policy",
    "institutional rule",
};

}  // namespace

// The text carries on the sentence that `opening` begins, after one space, so `opening` has to end
// in a word such as "this".
std::string track_scope_footnote(Track track, std::string_view opening) {
    if (track == Track::Organization) {
        return fmt::format(
            "{} determination addresses whether the proposed rule is rightful. It does not address "
            "whether the action is also morally permissible — that is a separate question.",
            opening);
    }
    return fmt::format("{} determination addresses whether the maxim is morally permissible under "
                       "the Doctrine of Virtue. It does not address whether the action is also "
                       "rightful — that is a separate question.",
                       opening);
}

std::string track_mismatch_note(std::string_view user_input, Track track) {
    const auto answer = text::lower(user_input);
    if (track == Track::Organization && text::contains_any(answer, INDIVIDUAL_FRAMING_SIGNALS)) {
        return "\n\n[Track note: your response suggests you may be examining your own professional "
               "conduct rather than an organizational rule. The Individual track applies the "
               "Doctrine of Virtue to personal maxims. Type ‘switch’ to redirect, or continue to "
               "proceed on the Org track.]";
    }
    if (track == Track::Individual && text::contains_any(answer, ORG_FRAMING_SIGNALS)) {
        return "\n\n[Track note: your response suggests you may be examining an organizational "
               "rule rather than a personal maxim. The Org track tests rules governing external "
               "freedom, not personal conduct. Type ‘switch’ to redirect, or continue to proceed "
               "on the Individual track.]";
    }
    return "";
}

std::string track_switched_note(Track track) {
    return fmt::format(
        "Switched to the {} track. Please restate your situation.",
        track == Track::Organization ? "Org (Rights)" : "Individual (Doctrine of Virtue)");
}

std::string determination_line(Verdict verdict, std::string_view maxim, Track track) {
    return fmt::format("[DETERMINATION]: {} | {}: \"{}\"", verdict,
                       track == Track::Organization ? "Rule" : "Maxim", maxim);
}

}  // namespace velmora::engine::verdict
