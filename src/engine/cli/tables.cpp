#include "engine/cli/tables.hpp"

#include "engine/cli/commands/openings.hpp"
#include "engine/cli/modes/intercepts.hpp"
#include "engine/cli/stages/moral_dialogue.hpp"
#include "engine/cli/stages/utterance.hpp"

namespace velmora::engine::cli {

std::span<const Command> commands() {
    static constexpr Command COMMANDS[] = {
        // Reports and upkeep.

        // Openings and tests.
        {"/start", start_dialogue, Track::Individual,
         "[*] /start is only available in Individual mode."},
        {"/propose", propose_rule, Track::Organization,
         "[*] /propose is only available in Organization mode."},
    };
    return COMMANDS;
}

std::span<const Step> modes() {
    static constexpr Step MODES[] = {
        {clear_context}, {search_on_request},    {settle_premise},
        {switch_track},  {flag_empirical_claim},
        // The modes of "/explore": its narrative, then its review.
    };
    return MODES;
}

std::span<const Step> stages() {
    static constexpr Step STAGES[] = {
        {record_utterance},
        // Routing: live query, comparison, exploration, classification, deep path, explorer turn.

        // The moral dialogue. The premise stage belongs between a phase and its continuation.
        {resume_moral_evaluation},
        {confirm_rule},
        {run_phase, "[ROUTING ERROR]: "},
        {continue_phase, "[ROUTING ERROR]: "},
    };
    return STAGES;
}

}  // namespace velmora::engine::cli
