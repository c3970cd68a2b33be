/*
 * Flattens up to two optional summaries of a graph into one ManifoldForecast node. Lists are
 * stored as JSON text, and the node is written inside a guard that prints an error.
 */
#include "engine/upkeep/forecast.hpp"

#include <tuple>

#include "graph_store/upsert.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/lists.hpp"
#include "support/record.hpp"

namespace velmora::engine::upkeep {

void write_manifold_forecast(const graph_store::KuzuDriver& driver,
                             const std::optional<FiedlerSummary>& fiedler,
                             const std::optional<PcaSummary>& pca, std::string_view verdict_context,
                             Track velmora_mode) {
    if (!fiedler && !pca) return;
    // A missing summary is replaced by a default one, so its columns hold zeros, empty lists and,
    // for the risk, Stable.
    const auto split = fiedler.value_or(FiedlerSummary{});
    // Only the node names of this axis are stored below; their loadings are dropped.
    const auto axis = pca.value_or(PcaSummary{});
    std::ignore = attempt_aloud("[FORECAST WRITE ERROR]: ", [&] {
        // The random suffix gives each call its own key, so the upsert adds a forecast instead of
        // overwriting an earlier one.
        graph_store::upsert_node(
            driver, "ManifoldForecast", "forecast_" + crypto::random_hex(12),
            {{"timestamp_ms", clock::now_ms()},
             {"verdict_context", verdict_context},
             {"fiedler_val", split.algebraic_connectivity},
             {"bisection_risk", split.bisection_risk},
             {"fault_line_a", json::dump(json::encode(split.side_a))},
             {"fault_line_b", json::dump(json::encode(split.side_b))},
             {"pca_axis", json::dump(json::encode(lists::map(axis.top_nodes, &Loading::node)))},
             {"pc1_variance", axis.pc1_variance},
             {"veto_count", axis.veto_count},
             {"velmora_mode", velmora_mode}});
    });
}

}  // namespace velmora::engine::upkeep
