/*
 * Runs one turn of a web mediation, from a participant's message to the mediator's recorded
 * answer. `mediation_web_turn` loads the session, checks the sender and the room left, builds a
 * prompt from a `Scene`, asks the model, splits the reply into speech and signal, and saves both
 * sides of the exchange. The model is asked between the load and the save, so the save works on a
 * freshly read session and must allow for changes made meanwhile. Far enough into the exploration
 * a second model call prepares a reframe, whose failure does not cost the turn.
 */
#include "vantage/mediator.hpp"

#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "vantage/mediation_store.hpp"
#include "vantage/prompts.hpp"
#include "vantage/reporting.hpp"
#include "vantage/web_mediation.hpp"

namespace velmora::vantage {
namespace {

using Phase = MediationPhase;

// System entries take up places among these thirty before they are filtered out: with 4 of them 26
// remain and 20 are shown, with 15 of them only 15 are.
constexpr std::size_t ENTRIES_CONSIDERED = 30;
constexpr std::size_t ENTRIES_SHOWN = 20;
constexpr std::size_t ENTRIES_BEFORE_REFRAME = 6;

/// Any other phase is conducted as the exploration is.
constexpr auto PHASE_SYSTEM = std::to_array<Word<Phase>>({
    {Phase::Opening, prompts::phase_opening},
    {Phase::Reframe, prompts::phase_reframe},
    {Phase::BridgeDialogue, prompts::phase_bridge_dialogue},
    {Phase::Ratification, prompts::phase_ratification},
});

std::vector<HistoryEntry> recent_dialogue(const MediationSession& session) {
    const auto spoken =
        lists::filter(lists::last(session.dialogue_history.get(), ENTRIES_CONSIDERED),
                      [](const auto& entry) { return entry.role != HistoryRole::System; });
    return lists::last(spoken, ENTRIES_SHOWN);
}

/// The session as it stood when the message arrived.
struct Scene {
    // Keeps a reference to the session, which must therefore outlive the scene.
    explicit Scene(const MediationSession& session)
        : session(session),
          party_a(text::or_else(session.stakeholder_a.value_or(""), "Party A")),
          party_b(text::or_else(session.stakeholder_b.value_or(""), "Party B")),
          reframe(session.reframe.value_or("")),
          recent(recent_dialogue(session)) {}

    bool awaits_reframe() const { return session.phase.is(Phase::Exploration) && reframe.empty(); }

    const MediationSession& session;
    std::string party_a;
    std::string party_b;
    std::string reframe;
    std::vector<HistoryEntry> recent;
};

std::string history_line(const HistoryEntry& entry) {
    // Used when an entry names no contributor, as the mediator's own entries do not.
    const auto* nobody = entry.role == HistoryRole::Mediator ? "Mediator" : "System";
    return fmt::format("{}: {}\n", text::or_else(entry.contributor.value_or(""), nobody),
                       entry.content);
}

std::string_view phase_instructions(std::string_view phase) {
    const auto* own = lists::find(PHASE_SYSTEM, from_word<Phase>(phase), &Word<Phase>::value);
    return own ? own->text : prompts::phase_exploration;
}

// Gives the detection prompt in an exploration without a reframe, the prepared text in the reframe
// phase once there is one, and nothing otherwise.
std::string reframe_block(const Scene& scene) {
    if (scene.awaits_reframe()) return std::string(prompts::reframe_detection);
    if (!scene.session.phase.is(Phase::Reframe) || scene.reframe.empty()) return "";
    return fill(prompts::prepared_reframe, {{"reframe", scene.reframe}});
}

std::string precedent_block(std::string_view precedents) {
    return precedents.empty() ? "" : fill(prompts::precedent_log, {{"precedents", precedents}});
}

std::string turn_prompt(const Scene& scene, const PartyMessage& message) {
    const auto& session = scene.session;
    // The history was read before this message was recorded, so the message appears once, in its
    // own slot.
    return fill(prompts::mediator_turn,
                {
                    {"party_a", scene.party_a},
                    {"party_b", scene.party_b},
                    {"intake_report", session.intake_report.value_or("")},
                    {"brief_a", session.party_brief_a.value_or("")},
                    {"brief_b", session.party_brief_b.value_or("")},
                    {"precedent_block", precedent_block(message.org_precedents)},
                    {"phase_instructions", phase_instructions(session.current_phase())},
                    {"reframe_block", reframe_block(scene)},
                    {"history", text::join(scene.recent, "", history_line)},
                    {"speaker", message.contributor_tag},
                    {"message", text::curl_apostrophes(message.message)},
                });
}

/// The first signal line decides, and the reply is cut where that line last occurs.
MediationTurn read_reply(const std::string& reply) {
    constexpr std::string_view SIGNAL = "SIGNAL:";
    constexpr std::string_view CANDIDATE = "CANDIDATE_MAXIM:";
    for (const auto& line : text::lines(reply)) {
        // Leading spaces do not hide a signal line, but the marker must open it: a mention in
        // mid-sentence is ordinary speech.
        if (!text::trim(line).starts_with(SIGNAL)) continue;
        const auto signal = text::trim(text::after(line, SIGNAL));
        return {
            .response = text::trim_right(reply.substr(0, reply.rfind(line))),
            .suggest_advance = signal == "SUGGEST_ADVANCE",
            .reframe_ready = signal == "REFRAME_READY",
            .candidate_maxim =
                signal.starts_with(CANDIDATE) ? text::trim(text::after(signal, CANDIDATE)) : "",
        };
    }
    return {.response = reply};
}

// `session` is the one that `med_save` has just read, so its phase may have moved since the
// message arrived. Clearing the candidate also alters the turn that is returned, so the caller is
// not shown a maxim that was not kept.
void record_turn(MediationSession& session, const PartyMessage& message, MediationTurn& turn) {
    // What the parties have ratified is final.
    if (session.phase.is(Phase::Complete)) turn.candidate_maxim.clear();
    // Unless an agreed maxim stands, a new candidate changes the text to ratify, and `med_save`
    // then withdraws the sign-offs.
    if (!turn.candidate_maxim.empty()) session.current_candidate = turn.candidate_maxim;
    session.append_history({HistoryRole::Party, std::string(message.contributor_tag),
                            std::string(message.message), turn.phase});
    session.append_history({HistoryRole::Mediator, std::nullopt, turn.response, turn.phase});
}

/// The session with the party's words and the largest reply that the mediator may give them, so
/// that whether both fit is known before a model is paid to answer.
MediationSession answered_at_most(const MediationSession& session, const PartyMessage& message) {
    auto answered = session;
    const auto phase = session.current_phase();
    answered.append_history({HistoryRole::Party, std::string(message.contributor_tag),
                             std::string(message.message), phase});
    answered.append_history({HistoryRole::Mediator, std::nullopt, largest_model_text(), phase});
    // `record_turn` may store the maxim from the reply a second time as the candidate, so its room
    // is counted as well.
    answered.current_candidate = largest_model_text();
    return answered;
}

// Works from the dialogue as it stood before the current turn. `value` turns a failed save into an
// exception, which the caller contains.
void compute_reframe(const graph_store::KuzuDriver& driver, const inference::ModelEntry& model,
                     const Scene& scene) {
    const auto prompt =
        fill(prompts::reframe, {
                                   {"party_a", scene.party_a},
                                   {"party_b", scene.party_b},
                                   {"intake_report", scene.session.intake_report.value_or("")},
                                   {"history", text::join(scene.recent, "", history_line)},
                               });
    const auto reframe = kept_model_text(
        ask_prose(model, prompt, {.max_tokens = 300, .temperature = 0.4, .must_be_whole = true}));
    med_save(
        driver, scene.session.id,
        [&](MediationSession& session) {
            // The other party's turn may have prepared one meanwhile.
            if (session.reframe.value_or("").empty()) session.reframe = reframe;
        },
        Growth::FollowUp)
        .value();
}

MediationTurn refusal(std::string_view reason) {
    return {.response = std::string(reason), .phase = "ERROR"};
}

}  // namespace

MediationTurn mediation_web_turn(const graph_store::KuzuDriver& driver,
                                 const inference::ModelEntry& model, const PartyMessage& message) {
    const auto session = med_load(driver, message.session_id).value();
    if (!session) return refusal(SESSION_NOT_FOUND);
    if (!session->has_participant(message.contributor_tag)) return refusal(NOT_INVITED);
    require_room(answered_at_most(*session, message), Growth::Act);

    const Scene scene(*session);
    const auto reply =
        ask_for_prose(model, turn_prompt(scene, message), {.max_tokens = 600, .temperature = 0.5});
    // Nothing is recorded, so that the party can send the same message again.
    if (!reply) throw ExpectedFailure(reply.error().message);
    auto turn = read_reply(kept_model_text(*reply));
    // The phase in which the party was answered, even if the session moves on before the save.
    turn.phase = session->current_phase();
    turn.phase_objective = phase_objective(*session, turn.phase);
    const auto recorded = med_save(
        driver, session->id,
        [&](MediationSession& present) { record_turn(present, message, turn); }, Growth::FollowUp);
    // False means that the session vanished while the model was answering.
    if (!recorded.value()) return refusal(SESSION_NOT_FOUND);

    // Counts the spoken entries from before this message. A recorded turn adds two, so three turns
    // make 6 and the fourth can prepare the reframe. Entries from earlier phases count too.
    if (scene.awaits_reframe() && scene.recent.size() >= ENTRIES_BEFORE_REFRAME) {
        // The turn stands without it, and the next one tries again.
        std::ignore = attempt_tagged("[REFRAME COMPUTE ERROR]: ",
                                     [&] { compute_reframe(driver, model, scene); });
    }
    return turn;
}

}  // namespace velmora::vantage
