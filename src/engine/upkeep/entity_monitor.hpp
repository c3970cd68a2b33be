#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/upkeep/suppression.hpp"
#include "graph_store/driver.hpp"
#include "support/terminal.hpp"

namespace velmora::engine::upkeep {

/// After a turn, offers to add the outside people and threats that the message names and the graph
/// lacks. A "never" is added to `suppressed` and saved.
///
/// No failure of a model or the graph leaves it, and Ctrl-C or end of input at one of its questions
/// only declines that entity.
void run_entity_monitor(Terminal& terminal, std::string_view user_input,
                        const graph_store::KuzuDriver& driver, SuppressedEntities& suppressed,
                        const std::optional<std::string>& contributor_id = std::nullopt);

/// Whether the name of any node contains `name`, in any case. Throws `database::Error`.
bool entity_in_graph(std::string_view name, const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::upkeep
