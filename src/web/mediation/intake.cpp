/*
 * Writes the two party briefs and the intake report of a session and stores them in one change.
 * `run_intake` checks the phase and the room first, then obtains side A's brief, side B's brief
 * and a report built on both, and saves last, so a failure on the way stores none of the new
 * texts. A party whose graph is sealed or cannot be found gets a fixed sentence in place of a
 * brief, and that sentence is also what the report is given.
 */
#include <fmt/format.h>

#include "engine/foundation/llm.hpp"
#include "http/message.hpp"
#include "vantage/briefs.hpp"
#include "vantage/mediation_store.hpp"
#include "web/mediation/acts.hpp"
#include "web/mediation/party_graphs.hpp"

namespace velmora::web::mediation {
namespace {

// Stands in the brief's place, both in the stored session and in what the report is written from.
constexpr std::string_view SEALED_BRIEF =
    "This party's declared-ends data was submitted through a shared decision (Collective Decide) "
    "rather than a personal graph — a structural summary is available for the rights check, but "
    "no narrative brief.";
constexpr std::string_view NO_DATA_BRIEF = "No graph data found for this party.";
// Holds true because `written` throws before `run_intake` reaches its save.
constexpr std::string_view NO_MODEL_TEXT = "No model answered, so the intake was not stored.";

/// What a model wrote, as the session keeps it; an empty text is no brief.
std::string written(const std::string& text) {
    // The model's raw text is tested, before `kept_model_text` has a chance to change it.
    if (text.empty()) throw http::HttpError(500, std::string(NO_MODEL_TEXT));
    return vantage::kept_model_text(text);
}

// Shared by the trial for room and the real save. A further intake text has to be added here, or
// the trial would not count it.
void keep(vantage::MediationSession& session, const IntakeTexts& texts) {
    session.party_brief_a = texts.party_brief_a;
    session.party_brief_b = texts.party_brief_b;
    session.intake_report = texts.intake_report;
}

/// Throws `SessionFull` unless the largest texts that the models may write would fit, so that no
/// model is paid for texts that cannot be kept.
void require_room_for_texts(const KuzuDriver& driver, std::string_view session_id) {
    // A copy in memory that is filled up and measured, never saved.
    auto written_at_most = http::unwrap(vantage::med_load(driver, session_id));
    // A missing session is not reported here; the save in `run_intake` answers it with a 404.
    if (!written_at_most) return;
    const auto largest = vantage::largest_model_text();
    // Replaces the texts the session may already hold, so an intake that is run again is not
    // counted twice.
    keep(*written_at_most, {largest, largest, largest});
    vantage::require_room(*written_at_most, vantage::Growth::Act);
}

/// Says where the party's ends were looked for, so that someone whose ends lie elsewhere, as in a
/// group's own graph, can tell why none were used.
std::string no_data_brief(const KuzuDriver& driver, std::string_view tag, OrgBrief org_brief) {
    // Names this graph only if it was searched. For "ana" with `NotHere` the sentence ends its
    // search at "a collective project that ana takes part in".
    const auto in_this_graph =
        org_brief == OrgBrief::FromThisGraph
            ? fmt::format(", and Leaves or tested maxims of {} in the graph “{}”", tag,
                          driver.path().filename().string())
            : std::string();
    return fmt::format("{} Velmora looked for a personal graph named “{}.db”, a collective project "
                       "that {} takes part in{}. The graph of a group is not read for a mediation.",
                       NO_DATA_BRIEF, tag, tag, in_this_graph);
}

std::string brief_for(const KuzuDriver& driver, std::string_view tag, OrgBrief org_brief) {
    const auto party = open_party_graph(driver, tag, org_brief == OrgBrief::FromThisGraph);
    // Goes before the test for a graph, so a sealed party is not told that no data was found.
    if (party.sealed_summary) return std::string(SEALED_BRIEF);
    if (!party.graph) return no_data_brief(driver, tag, org_brief);
    // Only text from a model goes through `written`; the fixed sentences above are returned as
    // they are.
    return written(
        vantage::generate_party_brief(*party.graph, engine::call_llm, tag, party.filter_by_tag));
}

}  // namespace

IntakeTexts run_intake(const KuzuDriver& driver, std::string_view session_id,
                       std::int64_t token_limit, OrgBrief org_brief) {
    const auto state = session_state(driver, session_id, vantage::SESSION_NOT_FOUND);
    // A session without a phase is refused too, with nothing after "current:".
    const auto phase = state.phase.value_or("");
    if (phase != "INTAKE") {
        throw http::HttpError(
            400, fmt::format("Intake only available in INTAKE phase (current: {}).", phase));
    }
    // Must stay ahead of the first `brief_for`, which may already call a model.
    require_room_for_texts(driver, session_id);
    const auto a = state.stakeholder_a.value_or("");
    const auto b = state.stakeholder_b.value_or("");
    // Braced initialisers run in order, so when A's brief fails, B's is not asked for.
    IntakeTexts texts{.party_brief_a = brief_for(driver, a, org_brief),
                      .party_brief_b = brief_for(driver, b, org_brief)};
    texts.intake_report =
        written(vantage::generate_intake_report(driver, engine::call_llm,
                                                {.stakeholder_a = a,
                                                 .stakeholder_b = b,
                                                 .brief_a = texts.party_brief_a,
                                                 .brief_b = texts.party_brief_b,
                                                 .case_summary = state.case_summary.value_or(""),
                                                 .token_limit = token_limit}));
    // The change is made to the session that `med_save` hands over, not to `state`, which was read
    // before the model calls, and it sets the three texts alone.
    const auto saved = http::unwrap(vantage::med_save(
        driver, session_id, [&](auto& session) { keep(session, texts); },
        vantage::Growth::FollowUp));
    if (!saved) throw http::HttpError(404, std::string(vantage::SESSION_NOT_FOUND));
    return texts;
}

}  // namespace velmora::web::mediation
