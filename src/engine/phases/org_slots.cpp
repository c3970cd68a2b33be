/*
 * Reads and writes the parts of a rule by slot, with `get` and `set` hiding from `fill` and
 * `first_open` that one slot is a list, and spells the parts out as one sentence.
 */
#include "engine/phases/org_slots.hpp"

#include <fmt/format.h>

#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

/// Indexed by `Slot`; the last slot is a list.
constexpr std::array TEXT_SLOTS{&OrgSlots::role, &OrgSlots::action, &OrgSlots::conditions};

// Such an action would read badly after "may", so it is kept whole: "staff shall log visits"
// follows the role in brackets, while "log visits" becomes "may log visits when".
bool action_is_full_rule(const OrgSlots& slots) {
    return text::length(slots.action) > 80 ||
           text::contains_any(text::lower(slots.action), {"shall", text::lower(slots.conditions)});
}

}  // namespace

std::string OrgSlots::get(Slot slot) const {
    if (slot == Slot::Affected) return text::join(affected, ", ");
    return this->*TEXT_SLOTS.at(static_cast<std::size_t>(slot));
}

void OrgSlots::set(Slot slot, std::string value) {
    if (slot == Slot::Affected) {
        // Replaces the whole list: "staff, patients" becomes a single item, and an empty value
        // opens the slot again.
        affected.assign(value.empty() ? 0 : 1, value);
    } else {
        this->*TEXT_SLOTS.at(static_cast<std::size_t>(slot)) = std::move(value);
    }
}

void OrgSlots::fill(Slot slot, std::string value) {
    if (get(slot).empty()) set(slot, std::move(value));
}

std::optional<Slot> OrgSlots::first_open() const {
    for (const auto& slot : WORDS<Slot>) {
        if (get(slot.value).empty()) return slot.value;
    }
    return std::nullopt;
}

void OrgSlots::reopen_rule() {
    action.clear();
    conditions.clear();
}

std::string assemble_rule(const OrgSlots& slots) {
    const auto affected = slots.get(Slot::Affected);
    if (action_is_full_rule(slots)) {
        return fmt::format("[{}] {} — condition: {} — affecting: {}", slots.role, slots.action,
                           slots.conditions, affected);
    }
    return fmt::format("Members in {} may {} when {} — affecting {}", slots.role, slots.action,
                       slots.conditions, affected);
}

}  // namespace velmora::engine::phases
