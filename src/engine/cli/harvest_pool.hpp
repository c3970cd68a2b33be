#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "embedding/embedding.hpp"

namespace velmora::engine::cli {

/// An aim that the person has stated in passing, and that could become a Leaf.
struct HarvestCandidate {
    /// The aim without its "I want to", as first worded. No two candidates have the same.
    std::string normalized;
    /// In how many turns it came up.
    int mentions = 1;
    embedding::Vector vector;
};

/// Gathers the aims of one conversation. It calls no model and touches no graph.
class CandidateBuffer {
public:
    /// Notes each aim in the person's words; one that means the same as an earlier one counts as
    /// another mention of that.
    void observe_turn(std::string_view user_input);

    bool has_candidates() const { return !candidates_.empty(); }
    /// The most mentioned first, and among equals the earliest.
    std::vector<HarvestCandidate> get_ranked_candidates() const;
    void remove(std::string_view normalized);

private:
    std::vector<HarvestCandidate> candidates_;
};

/// Numbers them from 1.
std::string format_candidates_for_display(const std::vector<HarvestCandidate>& ranked);

/// Asks a model for a short comment on them.
std::string build_candidates_prompt(const std::vector<HarvestCandidate>& ranked,
                                    std::string_view recent_context);

}  // namespace velmora::engine::cli
