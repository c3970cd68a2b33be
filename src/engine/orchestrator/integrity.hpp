#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/verdict.hpp"
#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"

/// A second, simpler score beside the cascade's: the balance of impacts, less the corrosion of
/// stressed nodes, which weighs more near the core.
namespace velmora::engine::orchestrator {

struct IntegrityMetrics {
    /// 1 without harm or stress; lower is worse.
    double integrity_entropy = 0.0;
    Verdict decision = Verdict::Unknown;
    /// The share of all impact that is positive.
    double coherence = 0.0;
    double peak_strain = 0.0;
    /// One for each penalised node, as in "A: PC_VIOLATION".
    std::vector<std::string> details;
};

/// All by node id. A node without a tier counts as tier 3.
IntegrityMetrics calculate_integrity_metrics(const OrderedMap<std::string, double>& impact_report,
                                             const OrderedMap<std::string, double>& stress_deltas,
                                             const OrderedMap<std::string, int>& node_tiers = {});

/// The defaults are those of a graph that could not be scored.
struct ManifoldIntegrity {
    double integrity_entropy = 1.0;
    std::size_t node_count = 0;
    std::optional<Verdict> decision;
    std::string state_report = "MATH_MISMATCH";
};

/// Scores the stored weights of the ends. A failure is printed, and leaves no decision.
ManifoldIntegrity get_integrity_metrics(const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::orchestrator
