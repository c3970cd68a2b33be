/*
 * Stores verdicts as ManifoldPoint nodes tied to their owner by a TRACE relation, and reads the
 * latest back. A point can be written first and given its verdict later, by its id. The
 * `timestamp_ms` set on writing is what `latest_trace_depth` sorts by.
 */
#include "engine/orchestrator/trace.hpp"

#include "support/clock.hpp"

namespace velmora::engine::orchestrator {

void put_manifold_point(const graph_store::KuzuDriver& driver, const ManifoldPoint& point) {
    auto properties = point.properties;
    // A stamp already present is kept, so a point prepared earlier and written late keeps its
    // place in time.
    if (!properties.contains("timestamp_ms")) properties.set("timestamp_ms", clock::now_ms());
    driver.transaction([&] {
        // Both nodes must exist before the relation can join them.
        graph_store::upsert_node(driver, point.owner_label, point.owner_id, {});
        graph_store::upsert_node(driver, "ManifoldPoint", point.id, properties);
        graph_store::upsert_rel(driver, point.owner(), "TRACE", {"ManifoldPoint", point.id});
    });
}

Status write_manifold_point(const graph_store::KuzuDriver& driver, graph_store::NodeRef owner,
                            std::string_view id, graph_store::Properties properties) {
    // Set here so that `put_manifold_point` finds a stamp and leaves it alone.
    properties.set("timestamp_ms", clock::now_ms());
    return attempt([&] {
        put_manifold_point(driver, {.id = std::string(id),
                                    .owner_label = std::string(owner.label),
                                    .owner_id = std::string(owner.id),
                                    .properties = std::move(properties)});
    });
}

std::int64_t latest_trace_depth(const graph_store::KuzuDriver& driver) {
    // The latest by time, not the deepest: a point of depth 3 written after one of depth 5 gives
    // 3.
    return driver
        .query_one<std::int64_t>(
            "MATCH (p:Person {id: $person})-[:TRACE]->(m:ManifoldPoint) "
            "RETURN m.depth AS last_depth ORDER BY m.timestamp_ms DESC LIMIT 1",
            {{"person", LOCAL_PERSON.id}})
        .value_or(0);
}

void finalize_manifold_point_verdict(const graph_store::KuzuDriver& driver,
                                     std::string_view trace_id, Verdict verdict) {
    // An unknown id matches no node, so nothing changes and no error tells of it.
    driver.execute(
        "MATCH (m:ManifoldPoint {id: $id}) SET m.verdict = $verdict, m.status = $verdict",
        {{"id", trace_id}, {"verdict", verdict}});
}

}  // namespace velmora::engine::orchestrator
