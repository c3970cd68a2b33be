#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "physics/impact.hpp"
#include "physics/rights.hpp"
#include "project_store/project_driver.hpp"
#include "support/json.hpp"
#include "support/ordered_map.hpp"

/// The rights test among equals: nobody is a proposer, and each is struck by their own ratings.
namespace velmora::engine::collective {

/// By participant.
using OptionRatings = OrderedMap<std::string, physics::ImpactList>;

/// Tests one option and writes nothing. A participant's paths are those of their sealed artifact,
/// else those of their graph, which must lie in the data directory; one with neither is left out.
/// Nothing, announced on the console, when nothing could be tested: there is no participant, no
/// assessment of the option, or nobody's paths. Its verdict would be `Coexists` by default, which
/// must not pass for a test that was passed.
///
/// Throws when the store cannot be read, when a graph cannot be and nobody is left to test, and
/// `database::InUse` when another program holds a participant's graph.
std::optional<physics::RightsResult> compute_project_rights_verdict(
    const project_store::ProjectDriver& store, std::string_view project_id,
    std::string_view option_name);

/// The result as clients get it, which is without `coverage_flags`.
Json collective_rights_json(const physics::RightsResult& result);

/// One line: who is blocked, or else the verdict and δ.
std::string format_collective_rights_verdict(const physics::RightsResult& result);

/// Explains the result in plain words; empty when no model answers.
std::string generate_collective_rights_narrative(std::string_view option_name,
                                                 const physics::RightsResult& result,
                                                 const OptionRatings& assessments);

}  // namespace velmora::engine::collective
