/*
 * Queries the graph and prints two reports on its structure. The first checks that the two
 * innermost tiers are populated and hands their ids back as the go-ahead; the second prints a
 * wider table that also covers projects and resources. They treat trouble differently: an
 * unreadable graph fails the first, while the second prints whatever could be read.
 */
#include "engine/orchestrator/diagnostics.hpp"

#include "physics/ends.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {
namespace {

using graph_store::KuzuDriver;

struct BasalEnd {
    std::string id;
    std::string name;
    // Stays empty for an end stored without a weight, which the report then shows as "None"
    // instead of a misleading zero.
    std::optional<double> weight;
    int tier = 0;
};

std::vector<BasalEnd> roots_and_boughs(const KuzuDriver& driver) {
    return driver.query<BasalEnd>("MATCH (b:BasalEnd) WHERE b.tier = 0 OR b.tier = 1 "
                                  "RETURN b.id, b.name, b.weight, b.tier ORDER BY b.tier, b.id");
}

/// Marks a node outside the tiered manifold.
constexpr int NO_TIER = 99;

struct AuditRow {
    int tier = NO_TIER;
    std::string id;
    double weight = 0.0;
    std::string type;
};

// Each query returns the same four columns as AuditRow. The literal 99 must stay equal to NO_TIER,
// and resources get a weight of 0.0 because none is read for them.
constexpr std::string_view AUDIT_QUERIES[] = {
    "MATCH (n:BasalEnd) RETURN n.tier AS tier, n.id AS id, n.weight AS weight, 'BasalEnd' AS type",
    "MATCH (n:Project) RETURN 99 AS tier, n.id AS id, n.weight AS weight, 'Project' AS type",
    "MATCH (n:Resource) RETURN 99 AS tier, n.id AS id, 0.0 AS weight, 'Resource' AS type",
};

/// A table that cannot be read adds no rows: the audit must not stop a start-up.
std::vector<AuditRow> audit_rows(const KuzuDriver& driver) {
    std::vector<AuditRow> rows;
    for (const auto query : AUDIT_QUERIES) {
        lists::append(rows, attempt([&] { return driver.query<AuditRow>(query); }).value_or({}));
    }
    // Negating the weight puts heavy rows first within a tier: (0, -1.0) sorts before (0, -0.9),
    // and both before (1, -0.95). Rows of tier 99 end up last.
    return lists::sorted(rows,
                         [](const AuditRow& row) { return std::pair(row.tier, -row.weight); });
}

}  // namespace

std::optional<std::vector<std::string>> run_diagnostic(const KuzuDriver& driver) {
    const auto ends =
        attempt_aloud("[INTERNAL SENSING ERROR]: ", [&] { return roots_and_boughs(driver); });
    // The error has been printed by attempt_aloud at this point, so the caller gets just the empty
    // result.
    if (!ends) return std::nullopt;
    console::line("\n--- [REPORT: MANIFOLD OF BASAL ENDS] ---");
    for (const auto& end : *ends) {
        console::line(
            "[{}] ID: {} | Name: {} | Weight: {}", end.tier == 0 ? "PILLAR" : "FOUNDATION", end.id,
            text::or_else(end.name, end.id), end.weight ? numbers::shortest(*end.weight) : "None");
    }
    // More ends than required also count as stable. The 16 in the message below is written out, so
    // it has to change together with END_COUNT.
    if (ends->size() >= physics::END_COUNT) {
        console::line("\n[STATUS]: MANIFOLD STABLE. {} Basal Ends active.", ends->size());
        return lists::map(*ends, &BasalEnd::id);
    }
    console::line("\n[CRITICAL]: MANIFOLD COLLAPSED. Found {}/16 required Basal Ends.",
                  ends->size());
    if (ends->empty()) {
        console::line(
            "  -> ERROR: No nodes found with label ':BasalEnd'. Check Genesis transaction.");
    }
    return std::nullopt;
}

void run_geometric_audit(const KuzuDriver& driver) {
    const auto rule = text::repeat("=", 50);
    console::line("\n{0}\nHOLLARHIC GEOMETRY AUDIT\n{0}", rule);
    console::line("{:<6} | {:<10} | {:<12} | ID", "TIER", "WEIGHT", "TYPE");
    console::line("{}", text::repeat("-", 50));
    for (const auto& row : audit_rows(driver)) {
        console::line("{}{:<2} | {:<10} | {:<12} | {}", row.tier == 0 ? ">>> " : "    ", row.tier,
                      numbers::shortest(numbers::round_to(row.weight, 4)), row.type, row.id);
    }
    console::line("{}", rule + "\n");
}

}  // namespace velmora::engine::orchestrator
