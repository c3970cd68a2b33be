/*
 * Revises a candidate in two model calls. The first returns a map of changes, which is merged into
 * the candidate, and the second words the reply from the merged result, so the person reads about
 * the candidate as it now stands. Either call may fail without ending the turn: missing changes
 * leave the earlier values, and a missing voice falls back to a question.
 */
#include "engine/seeding/refinement.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/two_call_turn.hpp"
#include "engine/seeding/prompts.hpp"
#include "physics/ends.hpp"
#include "support/fill.hpp"

namespace velmora::engine::seeding {
namespace {

// Only the start of the narrative, up to this length, goes into the prompt.
constexpr std::size_t CONTEXT_LENGTH = 800;
// The move assumed when the model names none, and the only one for which the voice is handed the
// next question.
constexpr std::string_view CLARIFY = "CLARIFY";

Result<Json> ask_for_changes(const Candidate& candidate, std::string_view user_input,
                             std::string_view narrative_context) {
    const auto prompt = fill(prompts::refinement_structure,
                             {
                                 {"name", candidate.name.value_or("")},
                                 {"description", candidate.description.value_or("")},
                                 {"connections", text::join(candidate.basal_connections, ", ")},
                                 {"narrative", text::head(narrative_context, CONTEXT_LENGTH)},
                                 {"response", user_input},
                             });
    return ask_structure(prompt,
                         {.call_type = CallType::E2Seed, .max_tokens = 600, .temperature = 0.2},
                         "[E2 REFINEMENT CALL A ERROR]: ");
}

Candidate rebuilt(const Candidate& before, const Json& changes) {
    // Only a missing key keeps the earlier value. A key whose value is not text leaves the field
    // absent.
    const auto revised = [&](std::string_view key, const std::optional<std::string>& earlier) {
        const auto given = json::field(changes, key);
        return given.absent() ? earlier : given.text();
    };
    const auto said = read_candidate(changes);
    // Models copy the prompt's "ROOT_X", which would leave the Branch unwired.
    const bool rewired =
        !said.basal_connections.empty() && physics::find_end(said.basal_connections.front());
    // Fields not listed here, such as strength, rationale and candidate_type, are dropped.
    // Precision is not carried over from before either: the model has to state it anew each turn,
    // or it is false.
    return {
        .name = revised("refined_name", before.name.value_or("")),
        .description = revised("refined_description", before.description.value_or("")),
        .basal_connections = (rewired ? said : before).basal_connections,
        .needs_project_node =
            said.needs_project_node.value_or(before.needs_project_node.value_or(true)),
        .precision_met = said.precision_met.value_or(false),
    };
}

std::string voice_of(const Candidate& refined, const Json& changes) {
    const auto move = json::field(changes, "move").text_or(CLARIFY);
    const auto question = json::field(changes, "next_question").text_or();
    const auto prompt =
        fill(prompts::refinement_voice,
             {
                 {"move", move},
                 {"name", refined.name.value_or("")},
                 {"description", refined.description.value_or("")},
                 {"connections", end_labels(refined.basal_connections)},
                 {"hint", move == CLARIFY ? "Next question to ask: " + question : ""},
             });
    // The question from the first call doubles as the fallback, so a failed second call can still
    // ask something specific.
    return ask_voice(prompt, {.call_type = CallType::E2Seed, .max_tokens = 300, .temperature = 0.6},
                     "[E2 REFINEMENT CALL B ERROR]: ",
                     text::or_else(question, "Can you tell me more about that?"));
}

}  // namespace

Refinement run_e2_refinement_turn(const Candidate& candidate, std::string_view user_input,
                                  std::string_view narrative_context) {
    const auto structure = ask_for_changes(candidate, user_input, narrative_context);
    const Json changes = structure.value_or(Json::object());
    // Three cases: a failed call rebuilds from an empty map, which keeps the name, description and
    // connections but resets the rest; a successful but empty map returns the candidate untouched;
    // any other map is merged.
    auto refined = structure && changes.empty() ? candidate : rebuilt(candidate, changes);
    // Braced initialisers run from left to right, so voice_of reads refined before it is moved
    // from. Swapping the two members would break this.
    return {voice_of(refined, changes), std::move(refined)};
}

}  // namespace velmora::engine::seeding
