/*
 * Picks the next phase by what the progress lacks: the facts, then the second result, which the
 * third phase verifies. It stores nothing in the progress itself, so the caller must record each
 * result or the same phase runs again.
 */
#include "engine/phases/router.hpp"

#include "engine/phases/phase_three.hpp"
#include "engine/phases/phase_two.hpp"

namespace velmora::engine::phases {

std::variant<GateFacts, PhasePacket> extract_formal_teleology_phased(std::string_view full_context,
                                                                     Progress& progress,
                                                                     std::string_view user_input) {
    if (!progress.facts_stored) return extract_phase_1_facts(full_context, user_input);
    if (!progress.phase_2_result) {
        return extract_phase_2_moral_analysis(full_context, user_input, *progress.facts_stored);
    }
    return extract_phase_3_verification(full_context, *progress.phase_2_result);
}

}  // namespace velmora::engine::phases
