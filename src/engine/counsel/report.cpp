/*
 * Chooses one of three prompts by track and by whether there is a verdict to report, then sends it
 * to the model.
 */
#include "engine/counsel/report.hpp"

#include "engine/counsel/report_prompts.hpp"
#include "engine/counsel/wording.hpp"

namespace velmora::engine::counsel {

Result<std::string> generate_report_narrative(const ReportData& data) {
    if (data.velmora_mode == Track::Individual)
        return ask_report(commitment_prompt(data), 4000, 0.6);
    const auto* last = data.verdict_to_report();
    if (last && data.velmora_mode == Track::Organization) {
        return ask_report(impact_assessment_prompt(data, *last), 4000, 0.4);
    }
    // Also taken by an organisation in Verdict mode that has no last verdict.
    return ask_report(governance_prompt(data), 3000, 0.5);
}

}  // namespace velmora::engine::counsel
