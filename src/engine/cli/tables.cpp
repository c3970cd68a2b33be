/*
 * Lays down as constant data which handlers a message can meet, and in what order. A message that
 * no command has ended passes down the modes and then the stages, until a handler returns EndTurn.
 * The handlers work on one Session and one Turn, so a row can depend on what a row above it has
 * written there. Moving a row can therefore change what happens to a message without any compile
 * error.
 */
#include "engine/cli/tables.hpp"

#include "engine/cli/commands/collective.hpp"
#include "engine/cli/commands/deliberation.hpp"
#include "engine/cli/commands/direct_test.hpp"
#include "engine/cli/commands/graph_upkeep.hpp"
#include "engine/cli/commands/help.hpp"
#include "engine/cli/commands/openings.hpp"
#include "engine/cli/commands/project_status.hpp"
#include "engine/cli/commands/reports.hpp"
#include "engine/cli/modes/adjudication.hpp"
#include "engine/cli/modes/comparison.hpp"
#include "engine/cli/modes/exploration.hpp"
#include "engine/cli/modes/explorer.hpp"
#include "engine/cli/modes/intercepts.hpp"
#include "engine/cli/stages/closing.hpp"
#include "engine/cli/stages/deep_path.hpp"
#include "engine/cli/stages/epistemic_explorer.hpp"
#include "engine/cli/stages/judgement.hpp"
#include "engine/cli/stages/moral_dialogue.hpp"
#include "engine/cli/stages/notary.hpp"
#include "engine/cli/stages/premise.hpp"
#include "engine/cli/stages/routing.hpp"
#include "engine/cli/stages/utterance.hpp"

namespace velmora::engine::cli {

// The order of the rows is behaviour, so each keeps a line of its own.
// clang-format off
std::span<const Command> commands() {
    // An unset only_on opens a command to both tracks. Such rows name their fields when they also
    // need an error tag, as "/graph" does, because positional values would have to fill only_on
    // and refusal first. Without a tag, as for "/sync", what the handler throws gets the loop's
    // general report. The array is static because the returned span only points at it.
    static constexpr Command COMMANDS[] = {
        // Reports and upkeep.
        {"/registry", show_registry},
        {"/report", show_justification},
        {"/tensions", show_tensions},
        {"/myends", show_ends},
        {.word = "/graph", .run = show_map, .error_tag = "[GRAPH ERROR]: "},
        {.word = "/suggest", .run = suggest_maxim, .error_tag = "[SUGGEST ERROR]: "},
        {"/explore", start_explorer},
        {"/candidates", review_harvest},
        {.word = "/complete", .run = close_leaf, .error_tag = "[COMPLETE ERROR]: "},
        {"/sync", synchronize_manifold},
        {"/geometry", walk_geometry},
        {"/help", show_help},
        {"/summary", summarise_argument},
        {"/premises", manage_premises},

        // Deciding together.
        {"/collective", decide_collectively, Track::Individual,
         "[*] /collective is only available in Individual mode.\n"},
        {"/project", show_project},
        {"/context", open_context, Track::Organization,
         "[*] /context is only available in Organization mode.", "[CONTEXT ERROR]: "},
        {"/assess", assess_option, Track::Organization,
         "[*] /assess is only available in Organization mode.", "[ASSESS ERROR]: "},
        {"/mediate", mediate, Track::Organization,
         "[*] /mediate is only available in Organization mode.", "[MEDIATION ERROR]: "},

        // Openings and tests.
        {.word = "/test", .run = test_directly, .error_tag = "[TEST ERROR]: "},
        {"/start", start_dialogue, Track::Individual,
         "[*] /start is only available in Individual mode.", "[START ERROR]: "},
        {"/propose", propose_rule, Track::Organization,
         "[*] /propose is only available in Organization mode.", "[PROPOSE ERROR]: "},
    };
    return COMMANDS;
}

// No row here has an error tag, so a throwing mode falls to the loop's general report. A mode that
// ends the turn hides the message from the modes below it and from all stages.
std::span<const Step> modes() {
    static constexpr Step MODES[] = {
        {clear_context},
        {search_on_request},
        {settle_premise},
        {switch_track},
        {adjudicate_alternative},
        {flag_empirical_claim},
        {continue_interview},
        {review_candidate},
    };
    return MODES;
}

// A stage that reads a field of the turn must stand below the one that fills it: the strain, for
// instance, has to be measured before a maxim is judged. The last row is reached only when all the
// others have returned Continue. The three rows with a tag share one, so a failure in any of them
// reads the same to the person.
std::span<const Step> stages() {
    static constexpr Step STAGES[] = {
        {record_utterance},
        {answer_live_query},
        {compare_options},
        {steer_exploration},
        {classify_utterance},
        {choose_road},
        // The deep path.
        {measure_strain},
        {extract_entities},
        {verify_factual_claim},
        {offer_project},
        {initiate_project},
        {follow_up_remark},
        {explore_belief},

        // The moral dialogue.
        {resume_moral_evaluation},
        {confirm_rule},
        {run_phase, "[ROUTING ERROR]: "},
        {examine_premise, "[ROUTING ERROR]: "},
        {continue_phase, "[ROUTING ERROR]: "},

        {judge_confirmed_maxim},
        {answer_without_verdict},
    };
    return STAGES;
}
// clang-format on

}  // namespace velmora::engine::cli
