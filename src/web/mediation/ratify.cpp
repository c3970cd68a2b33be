/*
 * Records one party's ratification and, once all have ratified, checks the agreed maxim against
 * the paths of both stakeholders. `run_ratify` drives the steps in order: submit, read the
 * session's state, audit the maxim's argument, check the rights, store the outcome, then copy that
 * same outcome into the answer. `check_rights` collects each party's paths through `party_paths`
 * and asks for a verdict only when no party lacks them. When it stops early, the finding keeps its
 * defaults, so the stored verdict is the unverified one.
 */
#include <optional>

#include "engine/collective/freedom_paths.hpp"
#include "engine/collective/org_assessment.hpp"
#include "engine/phases/argument_audit.hpp"
#include "http/message.hpp"
#include "physics/rights.hpp"
#include "support/console.hpp"
#include "support/json.hpp"
#include "support/text.hpp"
#include "vantage/mediation_store.hpp"
#include "web/mediation/acts.hpp"
#include "web/mediation/party_graphs.hpp"

namespace velmora::web::mediation {
namespace {

constexpr std::string_view UNVERIFIED = vantage::UNVERIFIED_VERDICT;

/// What the check found, as the session keeps it.
struct RightsFinding {
    // This default is what gets stored whenever `check_rights` returns early, so missing data is
    // never recorded as a verdict that was reached.
    std::string verdict{UNVERIFIED};
    bool iis_found = false;
    std::vector<std::string> affected_agents;
    double ks_delta = 0.0;
    physics::AgentValues ks_fractions;
};

RightsFinding finding_of(const physics::RightsResult& result) {
    return {.verdict = std::string(to_word(result.verdict)),
            .iis_found = result.iis_found,
            .affected_agents = result.affected_agents,
            .ks_delta = result.ks_delta,
            .ks_fractions = result.ks_fractions};
}

/// The party's paths to the Boughs; nothing when none could be found or read.
std::optional<physics::ProjectPaths> party_paths(const KuzuDriver& driver, std::string_view tag) {
    // `org_ends` is left at its default of true, so ends held in the session's own graph count for
    // the party here.
    const auto party = open_party_graph(driver, tag);
    physics::AgentFurthers furthers;
    if (party.sealed_summary) {
        // An empty string is not valid JSON, so an empty summary is parsed as an empty object
        // instead.
        const auto parsed =
            json::parse(party.sealed_summary->empty() ? "{}" : *party.sealed_summary);
        if (!parsed) return std::nullopt;
        auto paths = json::decode<physics::ProjectPaths>(*parsed);
        if (!paths) return std::nullopt;
        // Filed under the tag, so that the one lookup at the end serves a sealed summary as it
        // does the two graph queries.
        furthers.set(std::string(tag), std::move(*paths));
    } else if (party.graph && party.filter_by_tag) {
        auto found = engine::collective::query_org_furthers_for_tag(*party.graph, tag);
        if (!found) return std::nullopt;
        furthers = std::move(*found);
    } else if (party.graph) {
        furthers = engine::collective::query_personal_furthers_collective(*party.graph, tag);
    }
    // With no source at all, `furthers` is still empty and the lookup misses. A party that is
    // found but has no paths is treated the same way: no data, not a party without interests.
    const auto* paths = furthers.find(std::string(tag));
    if (paths == nullptr || paths->empty()) return std::nullopt;
    return *paths;
}

// The tags "a" and "b" give ['a', 'b'], and no tags give [].
std::string quoted_list(const std::vector<std::string>& tags) {
    std::string listed;
    for (const auto& tag : tags) listed += (listed.empty() ? "'" : ", '") + tag + "'";
    return "[" + listed + "]";
}

struct Check {
    RightsFinding finding;
    std::vector<std::string> unverified;
};

// Goes through all the parties before giving up, so that `unverified` names each one without paths
// and not just the first. If only the second of two has none, the first one's paths are gathered
// but not used, and no verdict is sought on one side alone.
Check check_rights(const KuzuDriver& driver, std::string_view maxim,
                   const std::vector<std::string>& parties) {
    Check check;
    physics::AgentFurthers furthers;
    for (const auto& party : parties) {
        if (auto paths = party_paths(driver, party)) {
            furthers.set(party, std::move(*paths));
        } else {
            check.unverified.push_back(party);
        }
    }
    if (!check.unverified.empty()) {
        console::line("[MEDIATE RATIFY]: No graph data for {} — rights result UNVERIFIED, not "
                      "COEXISTS.",
                      quoted_list(check.unverified));
        return check;
    }
    const auto impacts = engine::collective::rate_org_bough_impact(maxim);
    if (!impacts) {
        console::line(
            "[MEDIATE RATIFY]: Bough rating failed — rights result UNVERIFIED, not COEXISTS.");
        // Here `unverified` is empty although the verdict is UNVERIFIED: the parties' data was
        // found and it was the rating that failed. A reader of the stored session can tell the two
        // cases apart by that list.
        return check;
    }
    check.finding = finding_of(physics::verdict_from_agent_furthers(*impacts, furthers));
    return check;
}

// Writes the finding, the audit and the unverified parties in a single save. `run_ratify` copies
// the same values into its answer, so a field added here needs its counterpart there.
void store(const KuzuDriver& driver, std::string_view session_id, const Check& check,
           const std::string& audit) {
    const auto& found = check.finding;
    const auto saved = http::unwrap(vantage::med_save(
        driver, session_id,
        [&](auto& session) {
            session.ci_verdict = found.verdict;
            session.ci_ie_score = found.ks_delta;
            session.rights_iis_found = found.iis_found;
            session.rights_affected_agents.set(found.affected_agents);
            session.argument_audit = audit;
            session.ks_fractions.set(found.ks_fractions);
            session.rights_unverified_parties.set(check.unverified);
        },
        vantage::Growth::FollowUp));
    // The ratification has already been submitted by this point, so this error does not mean that
    // the signature was refused.
    if (!saved) throw http::HttpError(500, "The session went away before its rights were stored.");
}

}  // namespace

RatifyAnswer run_ratify(const KuzuDriver& driver, std::string_view session_id,
                        std::string_view tag) {
    const auto signed_off = vantage::submit_ratification(driver, session_id, tag);
    if (!signed_off.ok) {
        throw http::HttpError(400, text::or_else(signed_off.error, "Ratification failed."));
    }
    RatifyAnswer answer{.ok = true,
                        .all_ratified = signed_off.all_ratified,
                        .agreed_maxim = signed_off.agreed_maxim,
                        .ratifications = signed_off.ratifications,
                        .participants = signed_off.participants};
    // Until the last party has ratified, no audit or check runs, and the rights fields of the
    // answer keep their defaults.
    if (!signed_off.all_ratified) return answer;

    const auto state = session_state(driver, session_id, vantage::SESSION_NOT_FOUND);
    // An audit that yields nothing becomes empty text and does not hold up the rights check.
    const auto audit = vantage::kept_model_text(
        engine::phases::audit_rule_argument(answer.agreed_maxim).value_or(""));
    // An unset stakeholder goes in as an empty tag and is not dropped, so the check still asks for
    // two parties' paths.
    const auto check =
        check_rights(driver, answer.agreed_maxim,
                     {state.stakeholder_a.value_or(""), state.stakeholder_b.value_or("")});
    // Stored before the answer is filled in: if the save throws, the caller gets an error and not
    // a verdict that the session does not hold.
    store(driver, session_id, check, audit);
    const auto& found = check.finding;
    answer.ci_verdict = found.verdict;
    answer.ci_ie_score = found.ks_delta;
    answer.rights_iis_found = found.iis_found;
    answer.rights_affected_agents = found.affected_agents;
    answer.argument_audit = audit;
    answer.ks_fractions = found.ks_fractions;
    answer.rights_unverified_parties = check.unverified;
    return answer;
}

}  // namespace velmora::web::mediation
