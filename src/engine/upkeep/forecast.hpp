#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/track.hpp"
#include "graph_store/driver.hpp"

namespace velmora::engine::upkeep {

enum class BisectionRisk { Stable, Fragile, Critical };
VELMORA_WORDS(BisectionRisk, {BisectionRisk::Stable, "STABLE"}, {BisectionRisk::Fragile, "FRAGILE"},
              {BisectionRisk::Critical, "CRITICAL"})

/// How close a graph is to splitting in two, and the names on either side of the fault line.
struct FiedlerSummary {
    double algebraic_connectivity = 0.0;
    BisectionRisk bisection_risk = BisectionRisk::Stable;
    std::vector<std::string> side_a;
    std::vector<std::string> side_b;
};

struct Loading {
    std::string node;
    double loading = 0.0;
};

/// The axis along which past vetoes recur.
struct PcaSummary {
    std::vector<Loading> top_nodes;
    /// From 0 to 1.
    double pc1_variance = 0.0;
    std::int64_t veto_count = 0;
};

/// Stores a ManifoldForecast, stamped now, for the justification report to set beside its verdict.
/// Without either summary it does nothing; a failure is only printed.
void write_manifold_forecast(const graph_store::KuzuDriver& driver,
                             const std::optional<FiedlerSummary>& fiedler,
                             const std::optional<PcaSummary>& pca, std::string_view verdict_context,
                             Track velmora_mode = Track::Individual);

}  // namespace velmora::engine::upkeep
