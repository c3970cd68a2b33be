/*
 * Gives each BasalEnd that is not universal a tier and a weight, taken from the cheapest chain of
 * FURTHERS edges that leads from it to a universal end. The edges are read once into a map, a
 * Dijkstra search runs over that map for each such end, and the results are written in one
 * transaction. The graph's lock is taken before the first read and held past the checkpoint. A
 * database error is printed and becomes a result of 0.
 */
#include <cmath>
#include <map>
#include <queue>

#include "graph_store/manifold.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"

namespace velmora::graph_store {
namespace {

constexpr double DECAY_PER_UNIT_OF_COST = 0.85;
constexpr std::int64_t TIER_WITHOUT_PATH = 99;

struct End {
    std::string id;
    bool universal;
};

/// From an id to the cost of each step that leaves it.
using Steps = std::map<std::string, std::map<std::string, double>>;

Steps read_steps(const KuzuDriver& driver) {
    struct Edge {
        std::string from, to;
        double weight;
    };
    Steps steps;
    try {
        for (const auto& edge :
             driver.query<Edge>("MATCH (a)-[r:FURTHERS]->(b) "
                                "RETURN a.id AS src, b.id AS dst, coalesce(r.weight, 1.0) AS w")) {
            // A heavier edge is cheaper to follow: weight 2.0 costs 0.5, and weight 0.5 costs 2.0.
            // A weight of zero or less costs 1.0, which keeps it from dividing by zero or giving
            // the negative step that Dijkstra's search cannot take.
            steps[edge.from][edge.to] = edge.weight > 0.0 ? 1.0 / edge.weight : 1.0;
        }
    } catch (const database::Error& error) {
        throw database::Error(fmt::format("Could not load FURTHERS edges: {}", error.what()));
    }
    return steps;
}

/// The cost of the cheapest path from `start` to any of the `anchors`.
std::optional<double> least_resistance(const Steps& steps, const std::string& start,
                                       const std::vector<End>& anchors) {
    using Reached = std::pair<double, std::string>;
    std::priority_queue<Reached, std::vector<Reached>, std::greater<>> frontier;
    std::vector<std::string> settled;
    frontier.emplace(0.0, start);
    while (!frontier.empty()) {
        const auto [cost, id] = frontier.top();
        frontier.pop();
        // Tested when an id leaves the queue, not when it enters: an anchor reached directly for
        // 3.0 must wait for a detour of 1.0 + 1.0.
        if (lists::contains(anchors, id, &End::id)) return cost;
        // An id can be queued once for each way to it. Only its first, cheapest turn is followed
        // further, which also ends the search on cycles.
        if (!lists::add_once(settled, id) || !steps.contains(id)) continue;
        for (const auto& [next, step] : steps.at(id)) frontier.emplace(cost + step, next);
    }
    return std::nullopt;
}

void place(const KuzuDriver& driver, const std::string& id, std::optional<double> cost) {
    // A cost of 2.0 gives tier 2 and weight 0.85 * 0.85 = 0.7225.
    driver.execute("MATCH (n:BasalEnd {id: $id}) SET n.tier = $tier, n.weight = $w",
                   {{"id", id},
                    {"tier", cost ? numbers::round_to_integer(*cost) : TIER_WITHOUT_PATH},
                    {"w", cost ? std::pow(DECAY_PER_UNIT_OF_COST, *cost) : 0.0}});
}

}  // namespace

int recalculate_holarchic_geometry_kuzu(const KuzuDriver& driver) try {
    const auto lock = driver.lock();
    const auto ends = driver.query<End>(
        "MATCH (n:BasalEnd) RETURN n.id AS id, coalesce(n.is_universal, false) AS is_univ");
    if (ends.empty()) return 0;
    const auto steps = read_steps(driver);
    const auto anchors = lists::filter(ends, &End::universal);
    // Without this stop, every end would be written as having no path.
    if (anchors.empty()) {
        console::line("[GEOMETRY ERROR]: No universal nodes found. Cannot calibrate.");
        return 0;
    }

    driver.transaction([&] {
        for (const auto& end : ends) {
            if (!end.universal) place(driver, end.id, least_resistance(steps, end.id, anchors));
        }
    });
    // Ends that reach no anchor are counted too, since they were also written.
    const auto updated = static_cast<int>(ends.size() - anchors.size());
    console::line("[*] GEOMETRY: {} nodes calibrated via Path Physics (Dijkstra).", updated);
    driver.checkpoint();
    return updated;
} catch (const database::Error& error) {
    console::line("[GEOMETRY ERROR]: {}", error.what());
    return 0;
}

}  // namespace velmora::graph_store
