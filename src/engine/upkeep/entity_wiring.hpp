#pragma once

#include <optional>
#include <string>

#include "graph_store/driver.hpp"

namespace velmora::engine::upkeep {

/// Someone or something outside the person that weighs on their ends.
struct OutsideEntity {
    std::string name;
    /// "ACTOR" is stored as an Entity. Whatever else the model said, such as "THREAT" or
    /// "CONDITION", is stored as a Threat of that type.
    std::string type;
};

/// Has the model choose what the entity hinders, and writes it with its edges or not at all. A
/// Threat can hinder only Leaves, an Entity also basal ends; other choices are passed over. An
/// entity of the same name is reused.
///
/// Says on the console how it went. Throws `database::Error` when the graph cannot be read.
bool wire_threat_to_graph(const OutsideEntity& entity, const graph_store::KuzuDriver& driver,
                          const std::optional<std::string>& contributor_id = std::nullopt);

}  // namespace velmora::engine::upkeep
