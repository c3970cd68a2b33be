#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/record.hpp"
#include "support/words.hpp"

namespace velmora::physics {

/// How hard a maxim, a rule or an option strikes an end.
enum class Severity { Destroy, Degrade, Strain, Neutral, Strengthen, Weaken };
VELMORA_WORDS(Severity, {Severity::Destroy, "DESTROY"}, {Severity::Degrade, "DEGRADE"},
              {Severity::Strain, "STRAIN"}, {Severity::Neutral, "NEUTRAL"},
              {Severity::Strengthen, "STRENGTHEN"}, {Severity::Weaken, "WEAKEN"})

/// Reads the word in any case; it is not trimmed.
std::optional<Severity> parse_severity(std::string_view word);

/// What a rating feeds into the cascade. Harm is positive: DESTROY 1.0, DEGRADE 0.25.
double severity_float(Severity severity);

/// The transducer's scale, on which harm is negative: DESTROY -1.0, DEGRADE -0.6, and 0.0 for
/// NEUTRAL and WEAKEN. It is not the negation of `severity_float`.
double severity_to_impact(Severity severity);

/// The rating of one end.
struct ImpactEntry {
    std::string id;
    /// On the transducer's scale, where a critical burden may have amplified it.
    double impact = 0.0;
    Severity severity = Severity::Neutral;
    Omittable<std::string> reason;

    static constexpr std::array REQUIRED{"id"};
    bool operator==(const ImpactEntry&) const = default;
};
VELMORA_RECORD(ImpactEntry, id, impact, severity, reason)

/// In the order of rating. An end may be missing, or occur twice.
using ImpactList = std::vector<ImpactEntry>;

/// An entry without a reason, whose impact follows from its severity.
ImpactEntry rated(std::string_view id, Severity severity);

/// Reads ratings that were stored or sent by someone else. A severity may be in any case and is
/// NEUTRAL when missing or unknown, a missing impact follows from it, and an item without an id is
/// dropped.
ImpactList read_impact_list(const Json& ratings);

}  // namespace velmora::physics
