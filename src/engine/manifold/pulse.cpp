/*
 * Keeps a graph's verdict history as MetabolicPulse nodes and reads it back. Writing flattens the
 * ratings into a vector of fixed order and stores the structured values as JSON text. The readers
 * pick pulses by their verdict and, where order matters, by timestamp. An empty verdict marks a
 * test that failed, and the readers treat it differently.
 */
#include "engine/manifold/pulse.hpp"

#include "physics/cascade.hpp"
#include "physics/ends.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/record.hpp"
#include "support/text.hpp"

namespace velmora::engine::manifold {
namespace {

/// Without the "JSON:" prefix of other columns: readers compare these with "[]" and "{}".
std::string plain_json(const auto& value) {
    return json::dump(json::encode(value));
}

}  // namespace

// Ids are trimmed and upper-cased before the lookup, and one that is not in `MANIFOLD_ORDER` is
// skipped. Only the position identifies an end, so a change to that order would put stored vectors
// out of step with new ones.
std::vector<double> impact_list_to_vector(const physics::ImpactList& impact_list) {
    std::vector<double> vector(physics::END_COUNT);
    for (const auto& entry : impact_list) {
        const auto id = text::upper(text::trim(entry.id));
        if (const auto position = physics::position_in(physics::MANIFOLD_ORDER, id)) {
            vector[*position] = entry.impact;
        }
    }
    return vector;
}

PillarStrain freedom_by_agent(const physics::RightsResult& rights) {
    PillarStrain freedom;
    // Returning here keeps agents with some freedom left out of the result, even if `ks_fractions`
    // lists them.
    if (rights.iis_found) {
        for (const auto& agent : rights.affected_agents) freedom.set(agent, 0.0);
        return freedom;
    }
    for (const auto& [agent, kept] : rights.ks_fractions) {
        freedom.set(agent, physics::round_score(kept));
    }
    return freedom;
}

void log_metabolic_pulse(const graph_store::KuzuDriver& driver, const Pulse& pulse) {
    // Pulses start as not invalidated, so a new one is at once a candidate for
    // `latest_standing_verdict`.
    driver.execute(
        "CREATE (:MetabolicPulse {id: $id, timestamp_ms: $now, ie_score: $ie_score, "
        "verdict: $verdict, node_count: 0, pillar_strain: $strain, maxim_text: $maxim, "
        "contributor: $contributor, attributed_end_ids: $attributed, invalidated: false, "
        "impact_vector: $impacts, iis_found: $iis_found, argument_audit: $audit})",
        {{"id", crypto::uuid4()},
         {"now", clock::now_ms()},
         {"ie_score", pulse.ie_score},
         {"verdict", pulse.verdict ? to_word(*pulse.verdict) : ""},
         {"strain", plain_json(pulse.pillar_strain)},
         {"maxim", pulse.maxim_text},
         {"contributor", pulse.contributor},
         {"attributed", plain_json(pulse.attributed_end_ids)},
         {"impacts", plain_json(impact_list_to_vector(pulse.impact_list))},
         {"iis_found", pulse.iis_found},
         {"audit", pulse.argument_audit}});
}

// Maintenance, failed and invalidated pulses are counted too.
std::int64_t count_pulses(const graph_store::KuzuDriver& driver) {
    return driver.count("MATCH (m:MetabolicPulse) RETURN count(m) AS n");
}

// A failed test has an empty verdict and passes the filter, so as the newest pulse it gives none
// rather than an older verdict. The coalesce calls keep pulses whose property is null, which a
// bare comparison would drop. The last step merges "no pulse" and "a pulse without a verdict" into
// one empty result.
std::optional<Verdict> latest_standing_verdict(const graph_store::KuzuDriver& driver) {
    return driver
        .query_one<std::optional<Verdict>>(
            "MATCH (m:MetabolicPulse) WHERE coalesce(m.verdict, '') <> 'MAINTENANCE' "
            "AND coalesce(m.invalidated, false) = false "
            "RETURN m.verdict ORDER BY m.timestamp_ms DESC LIMIT 1")
        .value_or(std::nullopt);
}

// Here empty verdicts are filtered out, so failed tests take none of the twenty places.
// Invalidated pulses do remain.
std::vector<TestedMaxim> recent_tested_maxims(const graph_store::KuzuDriver& driver) {
    return driver.query<TestedMaxim>(
        "MATCH (m:MetabolicPulse) WHERE coalesce(m.verdict,'') <> '' AND "
        "coalesce(m.verdict,'') <> 'MAINTENANCE' RETURN m.impact_vector AS iv, "
        "m.maxim_text AS mx ORDER BY m.timestamp_ms DESC LIMIT 20");
}

}  // namespace velmora::engine::manifold
