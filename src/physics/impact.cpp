/*
 * Translates severities into numbers on two scales and reads stored ratings into entries. Both
 * numbers of a severity sit in one table row. Reading starts from the entry that the severity
 * alone would give and then lays the stored impact and reason over it.
 */
#include "physics/impact.hpp"

#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::physics {
namespace {

struct Scale {
    Severity severity;
    double contact;
    double impact;
};

// `scale_of` dereferences its find without a check, so every severity needs a row here.
constexpr std::array<Scale, WORDS<Severity>.size()> SCALES{{
    {Severity::Destroy, 1.0, -1.0},
    {Severity::Degrade, 0.25, -0.6},
    {Severity::Strain, 0.08, -0.2},
    {Severity::Neutral, 0.0, 0.0},
    {Severity::Strengthen, -0.3, 0.5},
    {Severity::Weaken, 0.5, 0.0},
}};

const Scale& scale_of(Severity severity) {
    return *lists::find(SCALES, severity, &Scale::severity);
}

}  // namespace

std::optional<Severity> parse_severity(std::string_view word) {
    return from_word<Severity>(text::upper(word));
}

double severity_float(Severity severity) {
    return scale_of(severity).contact;
}

double severity_to_impact(Severity severity) {
    return scale_of(severity).impact;
}

ImpactEntry rated(std::string_view id, Severity severity) {
    return {.id = std::string(id), .impact = severity_to_impact(severity), .severity = severity};
}

ImpactList read_impact_list(const Json& ratings) {
    ImpactList impacts;
    for (const auto& item : json::Field(&ratings).items()) {
        const json::Field rating(&item);
        const auto id = rating["id"].text();
        if (!id) continue;
        const auto severity = parse_severity(rating["severity"].text_or());
        auto& entry = impacts.emplace_back(rated(*id, severity.value_or(Severity::Neutral)));
        // A stored number wins over the one derived from the severity: DEGRADE with an impact of
        // -0.9 keeps both, where -0.6 would be the default.
        entry.impact = rating["impact"].number().value_or(entry.impact);
        entry.reason = rating["reason"].text();
    }
    return impacts;
}

}  // namespace velmora::physics
