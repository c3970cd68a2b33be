/*
 * Turns messages about the knowledge graph into new projects, and answers casual remarks that came
 * close to one of its ends. Each handler first looks at the classification or the alarm in the
 * turn and passes the message on untouched if it is not its kind, so both must be set before these
 * stages run. Entity and category come from the gate analysis, with fallbacks where it is absent.
 * Explicit requests are created after a yes from the person, while the wish to start a project is
 * distilled into a maxim and put to the promotion gate.
 */
#include "engine/cli/stages/notary.hpp"

#include "engine/cli/speech.hpp"
#include "engine/foundation/bootstrap.hpp"
#include "engine/manifold/charitable_weld.hpp"
#include "engine/phases/casual.hpp"
#include "engine/phases/distiller.hpp"
#include "engine/phases/research.hpp"
#include "engine/upkeep/promotion.hpp"
#include "graph_store/manifold.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using phases::UtteranceType;

// Stands in when the graph gives no weight for an end.
constexpr double DEFAULT_PILLAR_WEIGHT = 0.85;

constexpr std::string_view ESSAY_MARKERS[] = {
    "write an essay", "write a paper", "write me an essay", "write me a paper", "can you write",
};

// Further entities in the message are ignored. Nothing is returned both when the gate analysis is
// absent and when it found no entity, and the callers treat the two alike.
std::optional<std::string> first_entity(const Turn& turn) {
    if (!turn.gate_analysis || turn.gate_analysis->entities.empty()) return std::nullopt;
    return turn.gate_analysis->entities.front();
}

// The fallback covers only an absent analysis; an empty category inside a present one is passed on
// as it is.
std::string category_of(const Turn& turn) {
    return turn.gate_analysis ? turn.gate_analysis->human_category : "General Domain";
}

void create_project(Session& session, const std::string& entity, const std::string& category) {
    const auto project = manifold::create_project_with_charitable_weld(
        session.terminal, session.driver,
        {.entity = entity, .category = category, .description = category + ": " + entity},
        session.fen_embeddings);
    // Leaves before the geometry is recalculated and before anything reaches the transcript, so a
    // failed creation is not remembered as a success.
    if (!project) {
        return session.terminal.print(
            "\nVelmora (Error) > I encountered an issue creating that project. Please try again.");
    }
    // Has to follow the creation, so that the new project and its connections are part of the
    // calculation.
    recalculate_holarchic_geometry(session.driver);
    const auto message = fmt::format(
        "I've created '{}' as a Tier 3 project in your knowledge graph. It's now connected to {} "
        "basal ends and will serve as an anchor for future maxims in this domain.",
        entity, project->connected_ends.size());
    session.terminal.print("\nVelmora (Structural) > {}", message);
    session.context_buffer.push_back("Velmora: " + message);
}

std::string resonance_label(const graph_store::KuzuDriver& driver, std::string_view pillar) {
    // The weight becomes a row of marks, five for a weight of 1.0, with fractions cut off: the
    // default 0.85 gives 4.25 and so four marks.
    const double weight = graph_store::end_weight(driver, pillar).value_or(DEFAULT_PILLAR_WEIGHT);
    return fmt::format("[Structural Resonance: {} {}]", pillar,
                       text::repeat("!", static_cast<text::Width>(weight * 5)));
}

/// Small talk pushes the oldest entry out of a full transcript.
void note_in_passing(Session& session, std::string entry) {
    auto& transcript = session.context_buffer;
    transcript.push_back(std::move(entry));
    // Removes at most one entry for the one just added, so the transcript stops growing here but
    // is not cut down to ten. With 10 entries it goes to 11 and back to 10; with 14, which other
    // stages can cause, it stays at 14.
    if (transcript.size() > 10) transcript.erase(transcript.begin());
}

// False both for a message without research intent and for a synthesis that failed. In either case
// `follow_up_remark` goes on to its other answers, so the person still gets a reply.
bool answer_by_research(Session& session, std::string_view input) {
    if (!phases::has_research_intent(input)) return false;
    const auto synthesis = phases::run_research_synthesis(input);
    if (!synthesis) return false;
    session.terminal.print("\n[RESEARCH SYNTHESIS]\n{0}\n{1}\n{0}", rule("-", 40), *synthesis);
    note_in_passing(session, "Velmora [Research]: " + *synthesis);
    return true;
}

void offer_to_think_it_through(Session& session, std::string_view input) {
    if (!session.terminal.confirm("\nDon't you want to write it yourself? (y/n): ")) {
        return session.terminal.print("\nNo problem. Gemini can help you here: {}",
                                      settings::current().writing_assistant_url);
    }
    const std::string question = "Good. What is the central argument you are trying to make?";
    session.terminal.print("\n" + question);
    // Replaces the whole exploration, so fields not named here fall back to their defaults and
    // nothing of an earlier exploration carries over. While it is active, `classify_utterance`
    // leaves new messages unclassified.
    session.exploration = {.active = true, .topic = text::head(input, 80)};
    session.context_buffer.push_back("Explorer: " + question);
}

}  // namespace

Flow offer_project(Session& session, Turn& turn) {
    auto& terminal = session.terminal;
    // From here on the turn ends on each path, whether the project is created, declined or has no
    // entity to name it.
    if (!turn.classification.is_structural()) return Flow::Continue;
    terminal.print("\n[STRUCTURAL NOTARY]: Explicit graph operation detected.");
    const auto entity = first_entity(turn);
    if (!entity) {
        terminal.print("[ERROR]: Could not extract entity to add. Please rephrase.");
        return Flow::EndTurn;
    }
    terminal.print("\n  Entity: {}\n  Category: {}", *entity, category_of(turn));
    if (terminal.confirm("\nCreate this project in the graph? (y/n): ")) {
        create_project(session, *entity, category_of(turn));
    } else {
        terminal.print("[CANCELLED]: Project creation aborted.");
    }
    return Flow::EndTurn;
}

Flow initiate_project(Session& session, Turn& turn) {
    if (turn.classification.classification != UtteranceType::ProjectInitiation) {
        return Flow::Continue;
    }
    const auto distilled = phases::call_distiller(turn.user_input);
    // Without an entity the person's whole message becomes the topic.
    upkeep::ProjectRequest request{.formal_maxim = distilled.formal_maxim,
                                   .latent_end = distilled.latent_end,
                                   .topic = first_entity(turn).value_or(turn.user_input),
                                   .category = category_of(turn)};
    // The distiller found no maxim, so one is made from the topic. For the topic "urban gardening"
    // it reads "One ought to pursue urban gardening as a structured project", with "urban
    // gardening" as the latent end.
    if (text::equals_any(request.formal_maxim, {"", "MISSING"})) {
        request.formal_maxim =
            fmt::format("One ought to pursue {} as a structured project", request.topic);
        request.latent_end = request.topic;
    }
    // Sets only the topic and does not activate the exploration. The category is preferred, and
    // the request's topic serves when the category is empty.
    session.exploration.topic = text::or_else(request.category, request.topic);
    upkeep::attempt_metabolic_promotion_direct(session.terminal, session.driver, request,
                                               session.fen_embeddings);
    return Flow::EndTurn;
}

Flow follow_up_remark(Session& session, Turn& turn) {
    if (!turn.alarm.alarm) return Flow::Continue;
    // Research comes before the essay offer, so a message that asks for both gets the synthesis.
    // Each of these two ends the turn.
    if (answer_by_research(session, turn.user_input)) return Flow::EndTurn;
    if (text::contains_any(text::lower(turn.user_input), ESSAY_MARKERS)) {
        offer_to_think_it_through(session, turn.user_input);
        return Flow::EndTurn;
    }
    // Relies on a raised alarm naming its target; `value()` throws if there is none.
    const auto label = resonance_label(session.driver, turn.alarm.target.value());
    const auto response = phases::generate_casual_response(turn.user_input);
    session.terminal.print("\nVelmora (Casual) {} > {}", label, response);
    note_in_passing(session, "Velmora: " + response);
    // Unlike the two answers above, the casual reply does not end the turn, so the stages that
    // follow still see the remark.
    return Flow::Continue;
}

}  // namespace velmora::engine::cli
