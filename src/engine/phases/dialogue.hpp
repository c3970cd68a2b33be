#pragma once

#include <string>

#include "engine/phases/org_slots.hpp"
#include "engine/phases/packet.hpp"

namespace velmora::engine::phases {

/// Where the moral dialogue stands. Past `Verification` it has nothing more to ask.
enum class Phase { Opening = 1, Analysis, Verification, Completed };

/// As the programs show and log it.
constexpr int phase_number(Phase phase) {
    return static_cast<int>(phase);
}

/// Phase two may end: its packet holds a real maxim that the person has ratified. The web's
/// dialogue also ends it on an organisation's confirmed rule.
bool ends_phase_two(const PhasePacket& packet);

/// What a program keeps when it begins a dialogue afresh. The terminal and the web differ only
/// here.
struct Restart {
    /// The terminal names every fact from the start, blank; the web begins with none.
    bool blank_facts = true;
    /// The web keeps a premise that waits for ratification across verdicts.
    bool keep_pending_premise = false;
};

inline constexpr Restart TERMINAL_RESTART{};
inline constexpr Restart WEB_RESTART{.blank_facts = false, .keep_pending_premise = true};

/// The way from a situation to a maxim or a rule, as both programs hold it. A field that only one
/// program uses stays empty in the other.
struct MoralDialogue {
    Phase current_phase = Phase::Opening;
    /// The exchanges within the present phase.
    int depth = 0;
    bool in_maxim_discovery = false;
    StoredFacts stored_data = blank_stored_facts();
    /// A premise that the next message settles or drops.
    std::string pending_ratify_premise;
    OrgSlots org_slots;
    /// The web: the person has confirmed the maxim in phase three.
    bool affirmed = false;
    /// The terminal: a rule that the next message confirms or reopens.
    std::string awaiting_org_confirm;

    /// A dialogue that has not begun, as `how` begins one.
    static MoralDialogue fresh(Restart how);

    void enter(Phase phase);
    /// After an exchange: on to the next phase, or deeper into this one.
    void advance(bool phase_complete);
    /// Forgets the dialogue, keeping what `how` keeps.
    void start_afresh(Restart how) { *this = restarted(how); }
    /// Takes the maxim or rule off the table, with a rule's action and conditions; other facts
    /// stay.
    void withdraw_candidate();
    /// The same, and then looks for another.
    void return_to_phase_two();
    /// On the other track the situation is told again: phase one, with blank facts. A premise that
    /// waits for ratification and the people of a rule stay.
    void restart_for_other_track();

private:
    MoralDialogue restarted(Restart how) const;
};

}  // namespace velmora::engine::phases
