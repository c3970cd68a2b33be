#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/transcript.hpp"
#include "graph_store/driver.hpp"

namespace velmora::engine::think {

enum class GraphState { Empty, Sparse, Populated };
VELMORA_WORDS(GraphState, {GraphState::Empty, "empty"}, {GraphState::Sparse, "sparse"},
              {GraphState::Populated, "populated"})

/// What the philosopher knows besides the conversation. Whatever is empty is left unsaid.
struct ThinkContext {
    std::string contributor_name;
    /// The graph in prose.
    std::string graph_brief;
    GraphState graph_state = GraphState::Empty;

    // These four shape only an opening.
    std::vector<std::string> previous_openings;
    std::string pattern_digest;
    std::string gap_context;
    /// The ids of the Boughs that have no Branch.
    std::vector<std::string> vacuum_boughs;

    std::string personal_context;
    std::string ledger_context;
    /// With one, the model can search the graph while it answers.
    std::optional<graph_store::KuzuDriver> driver;
};

/// The philosopher's next reply in Reflect, or the opening thought when `history` is empty. It
/// writes nothing, and asks a fixed question when no model answers.
std::string run_think_turn(std::string_view user_input, const Transcript& history,
                           const ThinkContext& context = {});

/// The names of the items in the brief that the message bears on; empty for none, or on a failure.
std::string check_graph_relevance(std::string_view user_input, std::string_view graph_brief);

}  // namespace velmora::engine::think
