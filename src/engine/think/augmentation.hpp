#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/foundation/transcript.hpp"
#include "engine/seeding/records.hpp"
#include "graph_store/driver.hpp"
#include "support/result.hpp"

/// The review that closes a Reflect conversation, in which the model reads the graph and proposes
/// the Branches that it lacks. Nothing is written: the proposals are for the person to approve.
namespace velmora::engine::think {

struct AugmentationReview {
    /// In the order made, repeats included. Each has a name and exactly one Bough.
    std::vector<seeding::Candidate> proposals;
    /// Why the review broke off, if it did; no proposals then does not mean nothing to add.
    std::optional<Failure> failure;
};

AugmentationReview run_graph_augmentation_react(const Transcript& conversation_history,
                                                const graph_store::KuzuDriver& driver,
                                                std::string_view contributor_name = "");

/// For one participant of a shared graph. The model sees only the Branches attributed to them.
AugmentationReview run_org_graph_augmentation_react(const Transcript& conversation_history,
                                                    const graph_store::KuzuDriver& driver,
                                                    std::string_view contributor_id = "",
                                                    std::string_view participant_name = "");

}  // namespace velmora::engine::think
