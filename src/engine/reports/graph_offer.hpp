#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/node_type.hpp"
#include "engine/foundation/verdict.hpp"

/// The offer to keep a tested maxim in the person's graph as a commitment.
namespace velmora::engine::reports {

/// It begins with a blank line, so that it can follow the counsel directly.
std::string build_graph_offer_text(Verdict verdict);

/// No reply is both, and many are neither.
bool is_graph_offer_yes(std::string_view reply);
bool is_graph_offer_no(std::string_view reply);

struct OfferedNode {
    /// Never empty.
    std::string name;
    std::string description;
    NodeType node_type = NodeType::PersonalEnd;
    /// The id of the one Bough that it furthers, always one of the eight.
    std::string bough;
};

/// Has the model turn the maxim into a node. Nothing unless it gives a name and a Bough.
std::optional<OfferedNode> extract_node_from_maxim(std::string_view maxim_text, Verdict verdict);

}  // namespace velmora::engine::reports
