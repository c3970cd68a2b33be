/*
 * Builds one participant's artifact. The agentic assessment of the options runs first, then the
 * same graph is queried for that participant's furthers, and both are returned together with a
 * local timestamp.
 */
#include "engine/collective/local_assessment.hpp"

#include "engine/assessment/agentic.hpp"
#include "engine/collective/freedom_paths.hpp"
#include "support/clock.hpp"
#include "support/lists.hpp"

namespace velmora::engine::collective {
namespace {

// The values are given by position, so their order has to follow what `Artifact::Option` expects.
Artifact::Option summarise(const assessment::OptionResult& result) {
    return {result.name, result.impacts(), result.ie, result.verdict};
}

}  // namespace

Artifact run_local_collective_assessment(const std::vector<assessment::Option>& options,
                                         const graph_store::KuzuDriver& driver,
                                         std::string_view situation,
                                         std::string_view participant_name) {
    // Comes first, so options that cannot be assessed throw before the furthers are queried.
    const auto results = assessment::assess_options_agentic(options, driver, situation);
    return {
        .participant_name = std::string(participant_name),
        .furthers =
            query_personal_furthers_collective(driver, participant_name).at(participant_name),
        .options = lists::map(results, summarise),
        .created_at = clock::iso_local(clock::now()),
    };
}

}  // namespace velmora::engine::collective
