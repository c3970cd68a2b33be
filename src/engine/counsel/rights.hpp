#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "physics/rights.hpp"

/// What is said after the rights test. Where a model writes it, a fixed text stands in for an
/// unusable reply.
namespace velmora::engine::counsel {

/// How many narrower forms of a blocking rule the proposer may try.
inline constexpr int MAX_ADJUDICATION_ATTEMPTS = 3;

struct ProposedRule {
    std::string formal_maxim;
    std::string latent_end;
    /// The situation in the proposer's words.
    std::string user_input;
};

/// Tells the deliberating body what the finding means, for any of the four tiers.
std::string generate_rights_conflict_response(const ProposedRule& rule,
                                              const physics::RightsResult& rights);

/// The box that names the fully blocked agents. Their Boughs and δ are shown only when debugging.
std::string format_iis_conflict_display(const std::vector<physics::IisSet>& iis_sets,
                                        std::optional<double> ks_delta = std::nullopt);

/// Asks the proposer for a form of the rule that leaves the blocked paths open. `attempt` counts
/// the alternatives that have failed already.
std::string generate_iis_adjudication_prompt(std::string_view formal_maxim,
                                             const std::vector<physics::IisSet>& iis_sets,
                                             int attempt, std::string_view latent_end = "");

}  // namespace velmora::engine::counsel
