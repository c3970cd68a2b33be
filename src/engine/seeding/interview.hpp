#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/transcript.hpp"
#include "engine/seeding/snapshot.hpp"
#include "support/words.hpp"

/// The explorer's side of a conversation, one reply at a time. None of these keeps state or touches
/// the graph, and each answers with a fixed question when no model does.
namespace velmora::engine::seeding {

/// With this a model says that it has heard enough.
inline constexpr std::string_view NARRATIVE_COMPLETE = "[NARRATIVE_COMPLETE]";

struct ExplorerReply {
    /// Trimmed, and without the marker.
    std::string text;
    /// The model closed the conversation.
    bool complete = false;
};

enum class DepthMode { Quick, Standard, Deep };
VELMORA_WORDS(DepthMode, {DepthMode::Quick, "quick"}, {DepthMode::Standard, "standard"},
              {DepthMode::Deep, "deep"})

struct InterviewOptions {
    /// What the prompt calls the person; may be empty.
    std::string name;
    /// Mentioned at the opening only.
    std::vector<ExistingNode> existing_nodes;
    DepthMode depth_mode = DepthMode::Standard;
    /// The model is told to close one turn before this, or else at turn 8.
    std::optional<int> e1_limit;
};

/// `narrative` ends with `user_input` already, and is empty for the opening. `seeding_depth` counts
/// the explorer's replies so far.
ExplorerReply run_explorer_turn(std::string_view user_input, const Transcript& narrative,
                                int seeding_depth, const InterviewOptions& options = {});

/// The same with one participant of an organisation: first about it, then about their role.
ExplorerReply run_org_explorer_turn(std::string_view user_input, const Transcript& narrative,
                                    int seeding_depth, const InterviewOptions& options = {});

/// A turn of the organisational Reflect, which has no stages. The participant's entries in
/// `history` have `PERSON_ROLE`. The marker stays in the reply, for the browser to act on.
std::string run_org_think_turn(std::string_view user_input, const Transcript& history,
                               std::string_view participant_name = "",
                               const std::vector<ExistingNode>& existing_nodes = {});

}  // namespace velmora::engine::seeding
