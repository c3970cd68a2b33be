/*
 * Picks stated aims out of the person's messages and counts in how many turns each came up. A
 * pattern finds the phrases, and embeddings decide whether a new one means the same as a known
 * one. The ranked copy then feeds both the display and the prompt, which share one numbering.
 */
#include "engine/cli/harvest_pool.hpp"

#include <set>

#include "engine/cli/prompts.hpp"
#include "engine/foundation/ranking.hpp"
#include "engine/seeding/duplicates.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

/// Beyond this it is a story, and no name for an end.
constexpr std::size_t LONGEST_AIM = 120;

/// Each runs from a phrase such as "I want to" to the end of its clause. A negated one is no aim.
std::vector<std::string> stated_aims(std::string_view words) {
    static const Regex aim(
        R"((?ix) \b (?: (?:i|we) \s+ (?:(?:really|also|still)\s+)? (?:want|hope|plan|intend|aim)
                      | (?:i|we) (?:['’]d|\s+would) \s+ (?:like|love)
                      | (?:i['’]m|i\s+am|we['’]re|we\s+are) \s+ (?:trying|planning|hoping|determined)
                      | (?:my|our) \s+ (?:goal|aim|plan|dream) \s+ is )
           \s+ to \s+ (?!not\b|know\b|ask\b|discuss\b) (\S+ \s+ .+?)
           (?= [.,;:!?](?:\s|$) | \s+ (?:but|because|although|and\s+(?:i|we)) \b | \s*(?:\n|$) ))");
    static const Regex clause_end(R"([.,;:!?]\s)");
    std::vector<std::string> aims;
    for (const auto& match : aim.find_all(words)) {
        const auto phrase = text::join(text::words(match.group(1)), " ");
        if (text::length(phrase) > LONGEST_AIM || clause_end.found_in(phrase)) continue;
        aims.push_back(text::upper(text::head(phrase, 1)) + text::skip(phrase, 1));
    }
    return aims;
}

std::string numbered(const std::vector<HarvestCandidate>& ranked) {
    return text::join(ranked, "\n", [number = 0](const HarvestCandidate& candidate) mutable {
        const auto times =
            candidate.mentions > 1 ? fmt::format("  (mentioned {} times)", candidate.mentions) : "";
        return fmt::format("  [{}] {}{}", ++number, candidate.normalized, times);
    });
}

}  // namespace

// `counted` holds the candidates already credited in this turn, so an aim repeated within one
// message adds one mention at most.
void CandidateBuffer::observe_turn(std::string_view user_input) {
    std::set<std::size_t> counted;
    for (const auto& aim : stated_aims(user_input)) {
        const auto vector = embedding::encode(aim);
        // A zero vector has no direction to compare, so the aim is skipped, as it is when encoding
        // fails.
        if (!vector || embedding::norm(*vector) == 0.0) continue;
        // The vectors are gathered anew for each aim, so one added a moment ago from the same
        // message is found too.
        const auto same =
            rank_by_cosine(*vector, lists::map(candidates_, &HarvestCandidate::vector),
                           {.top_k = 1, .floor = seeding::DUPLICATE_THRESHOLD});
        if (same.empty()) {
            // Taken before the push, the size is the index that the new candidate will have.
            counted.insert(candidates_.size());
            candidates_.push_back({.normalized = aim, .vector = *vector});
        } else if (counted.insert(same.front().index).second) {
            ++candidates_[same.front().index].mentions;
        }
    }
}

std::vector<HarvestCandidate> CandidateBuffer::get_ranked_candidates() const {
    return lists::sorted(candidates_, &HarvestCandidate::mentions, std::greater{});
}

// Compares the exact text, so pass `normalized` as the ranking returned it; an unknown text
// removes nothing.
void CandidateBuffer::remove(std::string_view normalized) {
    std::erase_if(candidates_, [&](const auto& known) { return known.normalized == normalized; });
}

std::string format_candidates_for_display(const std::vector<HarvestCandidate>& ranked) {
    return "\n  SESSION HARVEST — aims you have mentioned\n" + numbered(ranked);
}

std::string build_candidates_prompt(const std::vector<HarvestCandidate>& ranked,
                                    std::string_view recent_context) {
    return fill(prompts::harvest_comment,
                {{"candidates", numbered(ranked)}, {"context", recent_context}});
}

}  // namespace velmora::engine::cli
