/*
 * Prints three displays to a terminal: a table of graph nodes with totals, a box of newly
 * completed projects, and the provider and model in use. Each has its own entry point and needs no
 * other to have run. The two that query the graph turn a failed query into a printed line. Only
 * display_victories changes the graph: it marks what it has shown, so that a later call leaves
 * those projects out.
 */
#include "engine/reports/startup_displays.hpp"

#include <algorithm>

#include "engine/reports/box.hpp"
#include "inference/gateway.hpp"
#include "support/clock.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::engine::reports {
namespace {

using graph_store::KuzuDriver;

// ---- The audit ----

constexpr text::Width AUDIT_WIDTH = 85;
// The strain must exceed this; exactly 2.0 is not yet critical.
constexpr double CRITICAL_STRAIN = 2.0;

// The column aliases in the query differ from these names, so columns and fields are matched by
// order, and a change to one needs the same change in the other.
struct AuditedNode {
    std::string type;
    std::string id;
    double influence = 1.0;
    double gravity = 1.0;
    // The queries count no relationships, so these three are always 0.
    int relationships = 0;
    int hinders = 0;
    int tensions = 0;

    /// A node of no influence sorts last, but is shown and counted as an ordinary one.
    double shown_influence() const { return influence == 0.0 ? 1.0 : influence; }
};

std::vector<AuditedNode> read_audited_nodes(const KuzuDriver& driver) {
    const auto read = [&](std::string_view table, std::string_view influence) {
        // A label cannot be a query parameter, so the table is formatted into the text, as is the
        // influence expression. Both calls below pass fixed literals.
        return driver.query<AuditedNode>(
            fmt::format("MATCH (n:{}) RETURN label(n) AS type, n.id AS node_id, {} AS "
                        "influence_score, n.weight AS node_gravity, 0 AS relationship_count, "
                        "0 AS hinders_count, 0 AS active_tensions",
                        table, influence));
    };
    auto nodes = read("BasalEnd", "n.structural_weight");
    // A Leaf has no structural weight.
    lists::append(nodes, read("Project", "1.0"));
    return lists::sorted(nodes, &AuditedNode::influence, std::greater{});
}

// The open types let the heading pass words where the rows pass numbers. The explicit left
// alignment matters for the numbers, which would otherwise go to the right.
void print_audit_row(Terminal& terminal, std::string_view type, std::string_view id,
                     const auto& relationships, const auto& hinders, std::string_view influence,
                     std::string_view gravity) {
    terminal.print("{:<12} | {} | {:<5} | {:<6} | {:<10} | {}", type, text::pad_right(id, 20),
                   relationships, hinders, influence, gravity);
}

void print_audit_summary(Terminal& terminal, const std::vector<AuditedNode>& nodes) {
    const auto friction = lists::sum(nodes, &AuditedNode::hinders);
    const auto insights = lists::sum(nodes, &AuditedNode::tensions);
    const auto strain = lists::sum(
        nodes, [](const AuditedNode& node) { return node.hinders * node.shown_influence(); });
    terminal.print(" MANIFOLD METRICS: {} Projects | {:.0f} Active Insights",
                   std::ranges::count(nodes, "Project", &AuditedNode::type), insights);
    terminal.print(" TOTAL FRICTION: {:.0f} | STRUCTURAL STRAIN: {:.4f}", friction, strain);
    // The strain is tested first, because friction that pushes it over the limit would also
    // satisfy the milder test below.
    if (strain > CRITICAL_STRAIN) {
        terminal.print("[!!!] CRITICAL: Structural Strain exceeds nominal limits.");
    } else if (friction > 0 || insights > 0) {
        terminal.print("[!] TENSION DETECTED: Systemic incoherence present.");
    } else {
        terminal.print("[SAFE] Manifold Resonance stable.");
    }
}

// ---- Victories ----

constexpr text::Width VICTORIES_WIDTH = 52;

struct Victory {
    std::string name;
    std::int64_t completed_at = 0;
};

std::string victory_row(const Victory& victory) {
    const auto left = "  ✓  " + text::head(text::or_else(victory.name, "Unnamed end"), 38);
    std::string right = "  ";
    if (victory.completed_at != 0) {
        right += clock::format_local(clock::from_ms(victory.completed_at), "%b %Y");
    }
    // Padding the left part to the room that remains puts the date at the right edge. For "Run 5k"
    // with a date, 5 + 6 + 1 = 12 columns are padded to 52 - 10 = 42, and the date part fills the
    // last 10. Without a date the left part is padded to 50.
    return text::pad_right(left + " ", VICTORIES_WIDTH - text::width(right)) + right;
}

}  // namespace

void run_teleological_audit(const KuzuDriver& driver, Terminal& terminal) {
    // All reading ends before the first line of the table is printed, so a failed query leaves no
    // half-drawn table.
    const auto nodes = attempt([&] { return read_audited_nodes(driver); });
    if (!nodes) return terminal.print("\n[CRITICAL AUDIT ERROR]: {}", nodes.error().message);

    const auto heavy_rule = text::repeat("=", AUDIT_WIDTH);
    const auto light_rule = text::repeat("-", AUDIT_WIDTH);
    terminal.print("\n" + heavy_rule);
    terminal.print(" [DEBUG] TELEOLOGICAL AUDIT: Scanning 16D Manifold structural resonance...");
    terminal.print(heavy_rule);
    print_audit_row(terminal, "TYPE", "NODE ID", "RELs", "HINDER", "INFLUENCE", "GRAVITY");
    terminal.print(light_rule);
    for (const auto& node : *nodes) {
        print_audit_row(terminal, node.type, node.id, node.relationships, node.hinders,
                        numbers::fixed(node.shown_influence(), 4),
                        fmt::format("{:+.4f}", node.gravity));
    }
    terminal.print(light_rule);
    print_audit_summary(terminal, *nodes);
    terminal.print(heavy_rule + "\n");
}

void display_victories(const KuzuDriver& driver, Terminal& terminal) {
    // Reading and marking share this filter, so both go by the same conditions. The space at its
    // end separates it from the clause that follows.
    static const std::string UNSEEN =
        "MATCH (n:Project) WHERE n.status = 'COMPLETED' AND n.seen = false ";
    const auto victories = attempt([&] {
        return driver.query<Victory>(
            UNSEEN + "RETURN n.name AS name, n.completed_at AS ts ORDER BY n.completed_at DESC");
    });
    if (!victories) {
        return terminal.print("[VICTORIES]: Query failed ({})", victories.error().message);
    }
    if (victories->empty()) return;

    Box box(VICTORIES_WIDTH, "  VICTORIES  — ends achieved since last session");
    for (const auto& victory : *victories) box.row(victory_row(victory));
    terminal.print("\n{}\n", box.closed());

    // Marking comes after printing: if it fails, the projects stay unseen and are shown again next
    // time.
    const auto marked = attempt([&] { driver.execute(UNSEEN + "SET n.seen = true"); });
    if (!marked) terminal.print("[VICTORIES]: Could not mark seen ({})", marked.error().message);
}

void print_startup_sanity_check(Terminal& terminal) {
    const auto provider = inference::resolve_provider();
    terminal.print("\n[STARTUP SANITY CHECK]");
    terminal.print("  DEPLOYER PROVIDER: {}", provider);
    terminal.print("  MODEL: {}", inference::model_in_use(provider));
    // The suffix follows the label directly, so its leading space or hyphen is part of the
    // wording. Every provider other than Vertex gets the second one.
    terminal.print("  ROUTING MODE: {}{}", inference::provider_label(provider),
                   provider == inference::Provider::Vertex ? " AI (Google Cloud paid tier)"
                                                           : "-native (REST API)");
}

}  // namespace velmora::engine::reports
