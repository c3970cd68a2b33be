#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/orchestrator/rule_test.hpp"

/// The search for M′: a narrower rule, after one that left someone no path to their ends.
namespace velmora::engine::orchestrator {

/// Part of a dialogue's state. A search that has ended is as new.
struct AlternativeSearch {
    /// The next input on the organisational track is for `propose_alternative`.
    bool awaiting_mprime = false;
    /// The alternatives that have failed.
    int mprime_attempt = 0;
    /// Who is blocked by the latest rule.
    std::vector<physics::IisSet> mprime_iis_context;
    std::string mprime_original_maxim;
};

/// Opens the search, keeping its count, and returns the first question to the proposer.
std::string open_alternative_search(AlternativeSearch& search, std::string_view rule,
                                    const physics::RightsResult& rights,
                                    std::string_view latent_end);

/// Whether `propose_alternative` will take the input for giving up, and test nothing.
bool gives_up_search(std::string_view user_input);

enum class AlternativeOutcome {
    // The search stays open.
    /// The test failed, which costs no attempt. The verdict is TRANSDUCER_ERROR.
    Untested,
    StillExcluded,
    // The search has ended, the last two as a final RIGHTS_CONFLICT.
    Cleared,
    GivenUp,
    Exhausted,
};

struct AlternativeStep {
    AlternativeOutcome outcome = AlternativeOutcome::Untested;
    /// The alternatives that have failed, this one included.
    int attempt = 0;
    /// Of an alternative that was tested.
    physics::RightsResult rights;
    /// With `StillExcluded`, the next question to the proposer.
    std::string question;
    /// With `Untested`.
    std::optional<RuleTestFailure> failure;
};

struct Proposer {
    /// Empty for nobody in the graph.
    std::string id;
    std::string latent_end;
};

/// Takes the proposer's input as their alternative, and moves the search on. It writes nothing to
/// the graph.
AlternativeStep propose_alternative(AlternativeSearch& search,
                                    const graph_store::KuzuDriver& driver,
                                    std::string_view user_input, const Proposer& proposer = {});

}  // namespace velmora::engine::orchestrator
