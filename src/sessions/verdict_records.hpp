#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/track.hpp"
#include "engine/foundation/verdict.hpp"
#include "engine/manifold/exposure.hpp"
#include "engine/phases/org_slots.hpp"
#include "physics/incoherence.hpp"
#include "physics/rights.hpp"
#include "support/record.hpp"

/// What a session remembers of its last verdict, for the health panel and the reports.
namespace velmora::sessions {

struct LastVerdict {
    engine::Verdict verdict = engine::Verdict::Unknown;
    std::optional<double> ie_score;
    std::string formal_maxim;
    std::string latent_end;
    std::string ci_finding;
    std::string contributor;
    /// The graph's name.
    std::string group;
    std::int64_t timestamp_ms = 0;

    // Of the organisational track.
    Omittable<engine::phases::OrgSlots> org_slots;
    Omittable<physics::ImpactList> impact_list;
    Omittable<physics::RightsResult> rights_result;
    Omittable<std::string> argument_audit;
};
VELMORA_RECORD(LastVerdict, verdict, ie_score, formal_maxim, latent_end, ci_finding, contributor,
               group, timestamp_ms, org_slots, impact_list, rights_result, argument_audit)

struct ShownRating {
    std::string id;
    physics::Severity severity = physics::Severity::Neutral;
    /// How strongly it is drawn; never negative.
    double v = 0.0;
};
VELMORA_RECORD(ShownRating, id, severity, v)

/// How the last maxim of the individual track was rated.
struct LastTransduction {
    engine::Track track = engine::Track::Individual;
    /// Without the neutral ones.
    std::vector<ShownRating> ratings;
    std::vector<physics::Distress> cascade_top;
    std::optional<double> ie;
    engine::Verdict verdict = engine::Verdict::Unknown;
    engine::manifold::PersonalExposure pc_personal;
};
VELMORA_RECORD(LastTransduction, track, ratings, cascade_top, ie, verdict, pc_personal)

}  // namespace velmora::sessions
