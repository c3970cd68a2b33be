#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "engine/phases/move.hpp"
#include "engine/phases/org_slots.hpp"
#include "engine/phases/packet.hpp"

namespace velmora::engine::phases {

/// An empty text adds nothing to the prompts.
struct PhaseTwoContext {
    Track track = Track::Individual;
    std::string search_context;
    std::string situation_brief;

    // The individual track only.
    std::string personal_brief;
    std::string personal_context;

    // The organisational track only.
    /// Filled in place. Without it no rule is assembled and the model's move stands as given.
    OrgSlots* org_slots = nullptr;
    std::string org_precedents;
    std::string org_graph_brief;
    std::string org_type;
    bool is_public_authority = false;
    /// Show the readiness summary before the rule is put forward.
    bool readiness_check = false;
};

/// One turn of the search for a maxim or rule, in at most two model calls. The candidate is
/// confirmed (`maxim_implied`) only by the person's own words, and then without any call. When the
/// analysis fails, the packet has a fixed or salvaged reply and no maxim.
///
/// The argument trail, the generalized principle and the gaps of `stored_facts` grow in place, as
/// do the slots, and stay so after a failure. Everything else is for the caller to `merge`.
PhasePacket extract_phase_2_moral_analysis(std::string_view full_context,
                                           std::string_view user_input, StoredFacts& stored_facts,
                                           const PhaseTwoContext& context = {});

/// The question that quotes a rule back to its proposer begins with this.
std::string quote_proposed_rule(std::string_view rule);

}  // namespace velmora::engine::phases
