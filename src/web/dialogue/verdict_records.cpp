/*
 * Turns one ruling into the records that outlive the turn: the session's last verdict, a precedent
 * for a rule, the figures of a person's maxim, and a pulse stored in the graph with the verdict.
 * One entry point updates the session and the precedent log, the other writes to the graph, and
 * both derive what they keep from the same ruling. Its track and its origin, dialogue or command,
 * decide which parts are filled in.
 */
#include "web/dialogue/verdict_records.hpp"

#include <array>
#include <tuple>

#include "engine/groups/attributed_ends.hpp"
#include "engine/groups/group_brief.hpp"
#include "engine/groups/precedents.hpp"
#include "engine/manifold/pulse.hpp"
#include "physics/cascade.hpp"
#include "support/clock.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/dialogue/organisation.hpp"

namespace velmora::web::dialogue {
namespace {

namespace groups = engine::groups;
namespace manifold = engine::manifold;
using engine::orchestrator::MaximTest;
using physics::Severity;

// A missing score stays missing and does not turn into zero, which would read as a real result.
std::optional<double> rounded(std::optional<double> score) {
    if (!score) return std::nullopt;
    return physics::round_score(*score);
}

// The group is the database's file name without folder or extension, so "graphs/team.db" gives
// "team". The score kept here is the test's own `ie_score`, not the KS distance that
// `Ruling::score` prefers.
sessions::LastVerdict last_verdict_of(const Ruling& ruling) {
    const auto& session = ruling.session;
    const auto& test = ruling.test;
    sessions::LastVerdict record{.verdict = test.verdict,
                                 .ie_score = rounded(test.ie_score),
                                 .formal_maxim = test.formal_maxim,
                                 .latent_end = ruling.latent_end,
                                 .ci_finding = test.finding,
                                 .contributor = session.contributor_tag,
                                 .group = std::filesystem::path(session.active_db).stem().string(),
                                 .timestamp_ms = clock::now_ms()};
    // The slots, the audit and the rights result belong to an organisation's rule; for other
    // rulings those fields keep their defaults.
    if (!ruling.is_of_right()) return record;
    record.org_slots = session.dialogue_state.moral.org_slots;
    record.argument_audit = ruling.occasion.argument_audit;
    if (test.rights) {
        record.impact_list = test.impact_list;
        record.rights_result = *test.rights;
    }
    return record;
}

// The sentence about interference lists the agents, so it needs both the flag and at least one
// affected agent.
std::string precedent_reason(const physics::RightsResult& rights) {
    if (!rights.iis_found || rights.affected_agents.empty()) {
        return "No rights interference — all agents retain at least one FURTHERS path.";
    }
    return fmt::format("Rights interference — agent(s) {} lost all FURTHERS paths under the rule.",
                       text::join(rights.affected_agents, ", "));
}

struct Magnitude {
    Severity severity;
    double v;
};

// Strengthen has a positive figure like the harms, so the direction of an effect can be read only
// from the severity stored beside it. Neutral has no row because such ratings are skipped before
// the lookup.
constexpr std::array<Magnitude, 4> MAGNITUDES{{{Severity::Destroy, 1.0},
                                               {Severity::Degrade, 0.6},
                                               {Severity::Strain, 0.2},
                                               {Severity::Strengthen, 0.5}}};

sessions::LastTransduction transduction_of(const MaximTest& test) {
    sessions::LastTransduction record{.cascade_top = lists::first(test.turn.cascade_distress, 5),
                                      .ie = rounded(test.ie_score),
                                      .verdict = test.verdict,
                                      .pc_personal = test.turn.pc_personal};
    // Rounds the record's own copy; the test keeps the full figure.
    record.pc_personal.score = physics::round_score(record.pc_personal.score);
    for (const auto& rating : test.impact_list) {
        if (rating.severity == Severity::Neutral) continue;
        // The lookup gives a null pointer for a severity without a row, and the rating is then
        // kept with 0.0. A Degrade rating is stored with 0.6.
        const auto* magnitude = lists::find(MAGNITUDES, rating.severity, &Magnitude::severity);
        record.ratings.push_back({rating.id, rating.severity, magnitude ? magnitude->v : 0.0});
    }
    return record;
}

// If the graph cannot be read the list is empty, and the pulse can still be built.
std::vector<std::string> attributed_leaf_ids(const KuzuDriver& driver) {
    return attempt([&] { return groups::attributed_leaf_ids(driver); }).value_or({});
}

// The score goes in unrounded, unlike the one in the last verdict. A ruling from the command
// carries no contributor.
manifold::Pulse pulse_of(const Ruling& ruling) {
    const auto& test = ruling.test;
    manifold::Pulse pulse{.ie_score = ruling.score(),
                          .verdict = test.verdict,
                          .maxim_text = test.formal_maxim,
                          .contributor = ruling.in_dialogue() ? ruling.session.contributor_tag : "",
                          .impact_list = test.impact_list,
                          .iis_found = test.needs_alternative(),
                          .argument_audit = ruling.occasion.argument_audit};
    // A rule takes its strain from its own rights result, agent by agent, and has none set if that
    // result is missing. Otherwise the strain is calculated from the graph, and a failed
    // calculation leaves it empty.
    if (ruling.is_of_right()) {
        if (test.rights) pulse.pillar_strain = manifold::freedom_by_agent(*test.rights);
        pulse.attributed_end_ids = attributed_leaf_ids(ruling.driver);
    } else {
        pulse.pillar_strain =
            manifold::calculate_pillar_strain(ruling.driver, ruling.track).value_or({});
    }
    return pulse;
}

}  // namespace

// The presence of a rights result decides, not the track, so a rule without one falls back to
// `ie_score`.
std::optional<double> Ruling::score() const {
    return test.rights ? test.rights->ks_delta : test.ie_score;
}

void remember_verdict(const Ruling& ruling) {
    auto& session = ruling.session;
    const auto& test = ruling.test;
    session.last_verdict = last_verdict_of(ruling);
    if (test.rights) {
        groups::append_org_precedent(precedent_log_name(session),
                                     {.maxim = test.formal_maxim,
                                      .proposer = proposer_name(session),
                                      .verdict = test.verdict,
                                      .reason = precedent_reason(*test.rights)});
    }
    // Other rulings leave an earlier `last_transduction` as it was.
    if (ruling.in_dialogue() && ruling.track == engine::Track::Individual) {
        session.last_transduction = transduction_of(test);
    }
}

void record_ruling(const Ruling& ruling, std::string_view pulse_tag) {
    std::ignore = engine::orchestrator::keep_verdict(
        ruling.driver, ruling.test, {.pulse = pulse_of(ruling)}, {.pulse = pulse_tag});
}

}  // namespace velmora::web::dialogue
