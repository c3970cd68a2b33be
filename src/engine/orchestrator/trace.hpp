#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/verdict.hpp"
#include "graph_store/driver.hpp"
#include "graph_store/upsert.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

/// The ManifoldPoint nodes in which a graph remembers its verdicts.
namespace velmora::engine::orchestrator {

/// The one person of an individual's graph.
inline constexpr graph_store::NodeRef LOCAL_PERSON{"Person", "VELMORA_01"};

/// A point as it is to be written, and who it hangs from.
struct ManifoldPoint {
    std::string id;
    std::string owner_label{LOCAL_PERSON.label};
    std::string owner_id{LOCAL_PERSON.id};
    /// Stamped with the time of writing unless they hold a `timestamp_ms`.
    graph_store::Properties properties;

    graph_store::NodeRef owner() const { return {owner_label, owner_id}; }
};
VELMORA_RECORD(ManifoldPoint, id, owner_label, owner_id, properties)

/// Writes a point and hangs it from its owner: a Person or a Contributor, who is created when
/// missing. Throws `database::Error`; inside a transaction, it joins it.
void put_manifold_point(const graph_store::KuzuDriver& driver, const ManifoldPoint& point);

/// `put_manifold_point`, stamped now. All or nothing.
Status write_manifold_point(const graph_store::KuzuDriver& driver, graph_store::NodeRef owner,
                            std::string_view id, graph_store::Properties properties);

/// The depth of the local person's latest point; 0 without one. Throws `database::Error`.
std::int64_t latest_trace_depth(const graph_store::KuzuDriver& driver);

/// Replaces a trace's PENDING by its verdict. Throws `database::Error`.
void finalize_manifold_point_verdict(const graph_store::KuzuDriver& driver,
                                     std::string_view trace_id, Verdict verdict);

}  // namespace velmora::engine::orchestrator
