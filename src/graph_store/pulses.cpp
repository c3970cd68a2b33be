/*
 * Reads MetabolicPulse records by putting the condition for a `PulseFilter` into one common query.
 */
#include "graph_store/pulses.hpp"

#include <array>

#include <fmt/format.h>

#include "support/lists.hpp"
#include "support/words.hpp"

namespace velmora::graph_store {
namespace {

// Every `PulseFilter` needs its row, since `read_pulses` uses the entry it finds without a test. A
// comparison with null is not true, hence the explicit IS NULL for records without a verdict.
constexpr std::array<Word<PulseFilter>, 5> CONDITIONS{{
    {PulseFilter::Any, "true"},
    {PulseFilter::Verdicts, "(m.verdict <> 'MAINTENANCE' OR m.verdict IS NULL)"},
    {PulseFilter::ValidVerdicts, "m.invalidated = false AND coalesce(m.verdict, '') <> '' "
                                 "AND coalesce(m.verdict, '') <> 'MAINTENANCE'"},
    {PulseFilter::Scored, "m.ie_score > 0"},
    {PulseFilter::Strained, "m.pillar_strain IS NOT NULL AND m.pillar_strain <> '{}'"},
}};

}  // namespace

std::vector<PulseRow> read_pulses(const KuzuDriver& driver, PulseFilter filter,
                                  std::int64_t limit) {
    const auto* condition = lists::find(CONDITIONS, filter, &Word<PulseFilter>::value);
    // The coalesce keeps records whose verdict is null. The condition is inserted as an argument,
    // so the braces in Strained's '{}' are not read as a placeholder.
    return driver.query<PulseRow>(
        fmt::format("MATCH (m:MetabolicPulse) WHERE coalesce(m.verdict, '') <> 'PENDING' AND {} "
                    "RETURN m.timestamp_ms, m.ie_score, m.verdict, m.pillar_strain, "
                    "m.maxim_text, m.contributor, m.owned, m.iis_found, m.argument_audit "
                    "ORDER BY m.timestamp_ms DESC LIMIT $lim",
                    condition->text),
        {{"lim", limit}});
}

}  // namespace velmora::graph_store
