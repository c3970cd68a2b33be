#pragma once

#include <cstdint>
#include <string_view>

#include "engine/foundation/verdict.hpp"
#include "graph_store/driver.hpp"
#include "graph_store/upsert.hpp"
#include "support/result.hpp"

/// The ManifoldPoint nodes in which a graph remembers its verdicts.
namespace velmora::engine::orchestrator {

/// The one person of an individual's graph.
inline constexpr graph_store::NodeRef LOCAL_PERSON{"Person", "VELMORA_01"};

/// Writes a point, stamped now, and hangs it from its owner: a Person or a Contributor, who is
/// created when missing. All or nothing.
Status write_manifold_point(const graph_store::KuzuDriver& driver, graph_store::NodeRef owner,
                            std::string_view id, graph_store::Properties properties);

/// The depth of the local person's latest point; 0 without one. Throws `database::Error`.
std::int64_t latest_trace_depth(const graph_store::KuzuDriver& driver);

/// Replaces a trace's PENDING. False for an empty id, and after a failure, which is printed.
bool finalize_manifold_point_verdict(const graph_store::KuzuDriver& driver,
                                     std::string_view trace_id, Verdict verdict);

}  // namespace velmora::engine::orchestrator
