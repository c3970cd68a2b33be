#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/verdict/transducer.hpp"
#include "graph_store/driver.hpp"
#include "physics/impact.hpp"
#include "physics/rights.hpp"
#include "support/result.hpp"

namespace velmora::engine::orchestrator {

struct RuleTestOptions {
    /// Whose own ends are left out; empty for nobody's.
    std::string proposer_id;
    /// Real ratings of this very rule, which spare the model call.
    std::optional<physics::ImpactList> ratings;
};

struct RuleTest {
    physics::ImpactList impact_list;
    physics::RightsResult rights;
    /// How long the rating took.
    double rating_seconds = 0.0;
};

struct RuleTestFailure {
    enum class Step { Rating, Rights };
    Step step = Step::Rating;
    std::string message;
    /// Why the rating step has no ratings.
    verdict::RatingShortfall shortfall = verdict::RatingShortfall::Unmapped;
};

/// Rates a rule on the Boughs and tests it against everyone's freedom. It writes nothing.
Result<RuleTest, RuleTestFailure> test_rule(const graph_store::KuzuDriver& driver,
                                            std::string_view rule,
                                            const RuleTestOptions& options = {});

}  // namespace velmora::engine::orchestrator
