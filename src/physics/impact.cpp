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

}  // namespace velmora::physics
