#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/record.hpp"

namespace velmora::engine::phases {

/// In the order in which they are asked for.
enum class Slot { Role, Action, Conditions, Affected };
VELMORA_WORDS(Slot, {Slot::Role, "role"}, {Slot::Action, "action"},
              {Slot::Conditions, "conditions"}, {Slot::Affected, "affected"})

/// The four parts of an organisation's rule; an empty one is still open. Phase two fills open slots
/// and asks no model once all are filled, so only the dialogue can reopen a rule.
struct OrgSlots {
    std::string role;
    std::string action;
    std::string conditions;
    /// The parties of the graph, or a model's description of them as a single item.
    std::vector<std::string> affected;

    /// The affected parties are joined by commas.
    std::string get(Slot slot) const;
    void set(Slot slot, std::string value);
    /// Leaves a filled slot alone.
    void fill(Slot slot, std::string value);

    std::optional<Slot> first_open() const;
    bool complete() const { return !first_open(); }

    /// Opens the action and the conditions again; who proposes and who is affected stay.
    void reopen_rule();

    bool operator==(const OrgSlots&) const = default;
};
VELMORA_RECORD(OrgSlots, role, action, conditions, affected)

/// The rule that complete slots spell out.
std::string assemble_rule(const OrgSlots& slots);

}  // namespace velmora::engine::phases
