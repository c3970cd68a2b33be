#include "engine/orchestrator/trace.hpp"

#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"

namespace velmora::engine::orchestrator {

Status write_manifold_point(const graph_store::KuzuDriver& driver, graph_store::NodeRef owner,
                            std::string_view id, graph_store::Properties properties) {
    properties.set("timestamp_ms", clock::now_ms());
    return attempt([&] {
        driver.transaction([&] {
            graph_store::upsert_node(driver, owner.label, owner.id, {});
            graph_store::upsert_node(driver, "ManifoldPoint", id, properties);
            graph_store::upsert_rel(driver, owner, "TRACE", {"ManifoldPoint", id});
        });
    });
}

std::int64_t latest_trace_depth(const graph_store::KuzuDriver& driver) {
    return driver
        .query_one<std::int64_t>(
            "MATCH (p:Person {id: $person})-[:TRACE]->(m:ManifoldPoint) "
            "RETURN m.depth AS last_depth ORDER BY m.timestamp_ms DESC LIMIT 1",
            {{"person", LOCAL_PERSON.id}})
        .value_or(0);
}

bool finalize_manifold_point_verdict(const graph_store::KuzuDriver& driver,
                                     std::string_view trace_id, Verdict verdict) {
    if (trace_id.empty()) return false;
    const auto heading = fmt::format("[TRACE FINALISE ERROR]: {} -> {}: ", trace_id, verdict);
    const auto written = attempt_aloud(heading, [&] {
        driver.execute(
            "MATCH (m:ManifoldPoint {id: $id}) SET m.verdict = $verdict, m.status = $verdict",
            {{"id", trace_id}, {"verdict", verdict}});
    });
    return written.ok();
}

}  // namespace velmora::engine::orchestrator
