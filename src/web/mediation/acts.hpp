#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "http/message.hpp"
#include "physics/distance.hpp"
#include "support/record.hpp"
#include "vantage/handover.hpp"
#include "vantage/mediator.hpp"
#include "vantage/session_state.hpp"
#include "vantage/web_mediation.hpp"

/// The acts that a mediation offers wherever its session lives: each is given the graph that holds
/// the session. A refusal of the services becomes 400 with its text, except where the act answers
/// 200 with the refusal in its body; a model or graph failure becomes 500.
namespace velmora::web::mediation {

using graph_store::KuzuDriver;

/// The organisation's graph, on which every live session lies.
KuzuDriver org_driver();
/// The same for a reading, which must not create the graph: nothing when there is none yet.
std::optional<KuzuDriver> existing_org_driver();

struct Created {
    std::string session_id;
    std::string phase;
};
VELMORA_RECORD(Created, session_id, phase)

enum class Transport {
    /// Both parties act on the one copy; the invited party joins.
    Live,
    /// Each party acts on a copy of its own, and the first copy starts at the intake.
    Async,
};

/// Throws 400 unless each party's name may be that of a graph of its own, in which the party may
/// come to keep the session, as `require_party_name` says. Call it before opening any graph.
void require_party_names(std::string_view stakeholder_a, std::string_view stakeholder_b);

/// What `act` gives; 409 with the reason when it would take a session that is handed over past
/// what a checkpoint can carry.
template <class Act>
decltype(auto) within_room(Act&& act) {
    try {
        return std::forward<Act>(act)();
    } catch (const vantage::SessionFull& full) {
        throw http::HttpError(409, full.what());
    }
}

/// Throws 500 when the session cannot be stored whole.
Created create_session(const KuzuDriver& driver, std::string_view stakeholder_a,
                       std::string_view stakeholder_b, std::string_view case_summary,
                       Transport transport);

/// The session as the page sees it. Throws 404 with `not_found` when the graph has none.
vantage::WebSessionState session_state(const KuzuDriver& driver, std::string_view session_id,
                                       std::string_view not_found);

struct IntakeTexts {
    std::string party_brief_a;
    std::string party_brief_b;
    std::string intake_report;
};
VELMORA_RECORD(IntakeTexts, party_brief_a, party_brief_b, intake_report)

/// Whether a party known only by its verdicts in `driver` is briefed from them.
enum class OrgBrief { FromThisGraph, NotHere };

/// Writes both briefs and the report, and stores them. Throws 404 for an unknown session, 400
/// outside the intake, `SessionFull` before any model is asked when the largest texts that the
/// models may write would not fit, and 500 when no model wrote a text or the save failed: nothing
/// is stored then.
IntakeTexts run_intake(const KuzuDriver& driver, std::string_view session_id,
                       std::int64_t token_limit, OrgBrief org_brief);

vantage::MediationTurn run_turn(const KuzuDriver& driver, std::string_view session_id,
                                std::string_view tag, std::string_view message);

/// Throws 400 when the objection is refused.
vantage::ObjectionResult run_objection(const KuzuDriver& driver, std::string_view session_id,
                                       std::string_view tag, std::string_view objection);

struct MaximAnswer {
    bool ok = false;
    std::string agreed_maxim;
};
VELMORA_RECORD(MaximAnswer, ok, agreed_maxim)

MaximAnswer run_set_maxim(const KuzuDriver& driver, std::string_view session_id,
                          std::string_view maxim);

/// A sign-off, and once everybody has signed, the rights check of the maxim for both parties.
struct RatifyAnswer {
    bool ok = false;
    bool all_ratified = false;
    std::string agreed_maxim;
    Omittable<vantage::SignOffs> ratifications;
    Omittable<std::vector<std::string>> participants;
    Omittable<std::string> ci_verdict;
    Omittable<double> ci_ie_score;
    Omittable<bool> rights_iis_found;
    Omittable<std::vector<std::string>> rights_affected_agents;
    Omittable<std::string> argument_audit;
    Omittable<physics::AgentValues> ks_fractions;
    Omittable<std::vector<std::string>> rights_unverified_parties;
};
VELMORA_RECORD(RatifyAnswer, ok, all_ratified, agreed_maxim, ratifications, participants,
               ci_verdict, ci_ie_score, rights_iis_found, rights_affected_agents, argument_audit,
               ks_fractions, rights_unverified_parties)

/// Throws 400 when the sign-off is refused: with the reason where there is one to give, else
/// "Ratification failed.". Throws 500 when the result cannot be stored. The check runs on every
/// call that finds everybody signed.
RatifyAnswer run_ratify(const KuzuDriver& driver, std::string_view session_id,
                        std::string_view tag);

}  // namespace velmora::web::mediation
