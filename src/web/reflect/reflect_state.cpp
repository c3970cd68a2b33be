/*
 * Sets up the session for a Reflect conversation, whether new, resumed or taken from an archive,
 * and turns a graph brief into the nodes of an answer.
 */
#include "web/reflect/reflect_state.hpp"

#include "engine/foundation/end_labels.hpp"
#include "graph_store/coverage.hpp"
#include "support/lists.hpp"

namespace velmora::web::reflect {

void prime_reflect(sessions::VelmoraSession& session, const graph_store::KuzuDriver& driver,
                   const conversation::GraphBrief& brief, Priming priming) {
    const auto leafy = graph_store::get_leafy_boughs(driver).leafy_ids.size();
    auto& state = session.dialogue_state;
    auto& think = state.think;
    think.in_think_mode = true;
    think.proposals.clear();
    think.graph_state = brief.state;
    think.brief_str = conversation::think_brief_to_str(brief);
    think.turns_at_resume = priming.turns_at_resume;
    // Counted once, at the opening: route compares this number with its floor on later turns, so
    // Branches added meanwhile do not change it.
    think.bough_count = leafy;
    // Lets route make its single suggestion afresh in this conversation.
    state.routing_suggested = false;
    think.history = std::move(priming.history);
}

std::optional<GraphNodes> graph_nodes_of(const conversation::GraphBrief& brief) {
    // Gives no object at all here, rather than one with empty lists.
    if (brief.state == conversation::GraphState::Empty) return std::nullopt;
    return GraphNodes{
        .branches = lists::map(brief.branches,
                               [](const conversation::BriefedBranch& branch) {
                                   return GraphNodeBranch{
                                       branch.name,
                                       engine::end_label(branch.bough, engine::LabelStyle::Title)};
                               }),
        .leaves = brief.active_leaves};
}

}  // namespace velmora::web::reflect
