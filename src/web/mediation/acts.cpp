/*
 * Runs the acts of a mediation by handing each to the `vantage` services and turning a refusal or
 * a missing session into an `HttpError`. No session is held here: each act takes the graph and the
 * session's id, so the same code serves the organisation's graph and a party's own. A session has
 * to be created before the other acts can find it by the id that creation returns.
 */
#include "web/mediation/acts.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/groups/precedents.hpp"
#include "graph_store/manifold.hpp"
#include "http/message.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "vantage/mediation_store.hpp"
#include "web/core/access/request.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/mediation/party_database.hpp"

namespace velmora::web::mediation {

KuzuDriver org_driver() {
    return get_driver(files::expand_home(settings::current().kuzu_db_org));
}

std::optional<KuzuDriver> existing_org_driver() {
    // Must resolve the same setting as `org_driver`, or readings would look in another graph than
    // the one written to.
    return get_existing_driver(files::expand_home(settings::current().kuzu_db_org));
}

void require_party_names(std::string_view stakeholder_a, std::string_view stakeholder_b) {
    // Checked in order, so when both names are bad the refusal is about `stakeholder_a`.
    require_party_name("stakeholder_a", stakeholder_a);
    require_party_name("stakeholder_b", stakeholder_b);
}

Created create_session(const KuzuDriver& driver, std::string_view stakeholder_a,
                       std::string_view stakeholder_b, std::string_view case_summary,
                       Transport transport) {
    auto id = vantage::create_web_mediation_session(driver, stakeholder_a, stakeholder_b,
                                                    case_summary, own_graph_of);
    // A live session stays as it was created, since the invited party has yet to join.
    if (transport == Transport::Live) return {std::move(id), "PENDING"};

    // Nobody joins a handed-over session, so this one save does what joining would: it names both
    // participants and opens the intake.
    const auto opened = http::unwrap(vantage::med_save(driver, id, [&](auto& session) {
        session.phase.set(vantage::MediationPhase::Intake);
        session.status.set(vantage::MediationStatus::Open);
        session.participants.set({std::string(stakeholder_a), std::string(stakeholder_b)});
        session.transport_mode = vantage::HANDED_OVER;
    }));
    if (!opened) throw http::HttpError(500, "The new session could not be opened.");
    return {std::move(id), "INTAKE"};
}

vantage::WebSessionState session_state(const KuzuDriver& driver, std::string_view session_id,
                                       std::string_view not_found) {
    auto state = vantage::get_web_session_state(driver, session_id);
    if (!state) throw http::HttpError(404, std::string(not_found));
    return std::move(*state);
}

vantage::MediationTurn run_turn(const KuzuDriver& driver, std::string_view session_id,
                                std::string_view tag, std::string_view message) {
    // Read anew for each turn, and under "org" whichever graph `driver` holds.
    const auto precedents = engine::groups::load_org_precedents("org");
    return vantage::mediation_web_turn(driver, engine::call_llm,
                                       {.session_id = session_id,
                                        .contributor_tag = tag,
                                        .message = message,
                                        .org_precedents = precedents});
}

vantage::ObjectionResult run_objection(const KuzuDriver& driver, std::string_view session_id,
                                       std::string_view tag, std::string_view objection) {
    auto result = vantage::submit_objection(driver, engine::call_llm, session_id, tag, objection);
    if (!result.ok) {
        // A refusal without a text of its own still answers with a body, "Error".
        throw http::HttpError(400, result.acknowledgment.empty() ? "Error" : result.acknowledgment);
    }
    return result;
}

MaximAnswer run_set_maxim(const KuzuDriver& driver, std::string_view session_id,
                          std::string_view maxim) {
    // A refusal shows only in `ok`; the maxim is echoed as it was sent, even when it was not
    // stored.
    return {.ok = vantage::set_agreed_maxim(driver, session_id, maxim),
            .agreed_maxim = std::string(maxim)};
}

}  // namespace velmora::web::mediation
