/*
 * Finds where one contributor's project hinders another's and shows how much tension that causes.
 * One query yields a row for each path; these rows are then summed by pair of contributors and by
 * suppressed end, and the worst are kept singly. The display works from the finished report alone
 * and relies on its collections being sorted highest first.
 */
#include "vantage/tension_report.hpp"

#include "physics/end_names.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "vantage/reporting.hpp"

namespace velmora::vantage {
namespace {

constexpr Rule RULE{"═", 60};
constexpr int BAR_WIDTH = 12;
// The total has higher limits than a single bar, as it adds up all the paths.
constexpr Heat TOTAL_HEAT{.red_above = 2.0, .yellow_above = 0.5, .calm = Ink::Green};
constexpr Heat BAR_HEAT{.red_above = 1.0, .yellow_above = 0.3};

/// With unrounded scores.
std::vector<HotNode> read_suppression_paths(const graph_store::KuzuDriver& driver) {
    // A hindered project that furthers three ends gives three rows. Weights of 0.8 and 0.5 make a
    // score of 0.4. Projects without a contributor, and hindrance within one contributor's own
    // projects, are left out.
    return driver.query<HotNode>(R"(
        MATCH (a:Project)-[h:HINDERS]->(b:Project)-[f:FURTHERS]->(e:BasalEnd)
        WHERE a.contributor IS NOT NULL AND b.contributor IS NOT NULL
          AND a.contributor <> b.contributor
        RETURN a.contributor, a.name, b.contributor, b.name, e.id, h.weight * f.weight AS score
        ORDER BY score DESC)");
}

TensionReport condense(std::vector<HotNode> paths) {
    // The total is taken before the loop below rounds the scores, so rounding errors do not add up
    // in it.
    TensionReport report{.total_tension = numbers::round_to(lists::sum(paths, &HotNode::score), 4),
                         .hinders_count = paths.size()};
    for (auto& path : paths) {
        // Ordering the two tags merges both directions: 0.4 from b against a and 0.2 from a
        // against b make 0.6 for the pair (a, b). Both sums have to be updated before the score is
        // rounded.
        report.contributor_pairs[std::minmax(path.source_contrib, path.target_contrib)] +=
            path.score;
        report.pillar_stress[path.basal_end] += path.score;
        path.score = numbers::round_to(path.score, 4);
    }
    report.contributor_pairs = highest_first(report.contributor_pairs);
    report.pillar_stress = highest_first(report.pillar_stress);
    report.hot_nodes = lists::first(lists::sorted(paths, &HotNode::score, std::greater{}), 10);
    return report;
}

// The length is relative to the largest value, the colour to fixed limits. A full bar can
// therefore still have the calm colour, when even the largest value is small.
void show_bar(Display& display, std::string_view label, double value, double largest) {
    display.line("    {}  {}  {:.4f}", label,
                 display.paint(BAR_HEAT.ink(value), bar(share_of(value, largest), BAR_WIDTH)),
                 value);
}

void show_pairs(Display& display, const OrderedMap<ContributorPair, double>& pairs) {
    display.line("\n  {}", display.bold("Stakeholder collision pairs:"));
    // The first pair sets the scale, as the largest. It is read only inside the loop, so an empty
    // map is not dereferenced.
    for (const auto& [pair, sum] : pairs) {
        show_bar(display, text::pad_right(pair.first + " ↔ " + pair.second, 42), sum,
                 pairs.begin()->second);
    }
}

void show_stress(Display& display, const OrderedMap<std::string, double>& ends) {
    display.line("\n  {}", display.bold("Pillar stress (suppressed ends):"));
    for (const auto& [end_id, stress] : lists::first(ends.entries(), 8)) {
        // The marker goes in front of the padded name and does not count towards its width.
        const auto* tier = is_pillar(end_id) ? "▲ " : "▽ ";
        show_bar(display, tier + text::pad_right(physics::tiered_end_name(end_id), 28), stress,
                 ends.begin()->second);
    }
}

void show_hot_nodes(Display& display, const std::vector<HotNode>& nodes) {
    // The count is of the nodes passed in, so three paths are headed as the top 3.
    const auto heading = fmt::format("Highest-tension conflict pairs (top {}):", nodes.size());
    display.line("\n  {}", display.bold(heading));
    int number = 0;
    for (const auto& node : nodes) {
        display.line("    [{}] {} ({})", ++number, text::head(node.source_node, 32),
                     node.source_contrib);
        display.line("        ↳ suppresses {} ({})", text::head(node.target_node, 32),
                     node.target_contrib);
        display.line("           via {}  score={:.4f}", physics::tiered_end_name(node.basal_end),
                     node.score);
    }
}

}  // namespace

Result<TensionReport> get_tension_report(const graph_store::KuzuDriver& driver) {
    return attempt_tagged("[TENSION QUERY ERROR]: ",
                          [&] { return condense(read_suppression_paths(driver)); });
}

void display_tension_report(Display& display, const TensionReport& report) {
    display.banner("ON-DEMAND TENSION REPORT", RULE);
    display.line("  HINDERS edges active: {}", report.hinders_count);
    display.line("  Total graph tension:  {}{}", display.code(TOTAL_HEAT.ink(report.total_tension)),
                 display.bold(numbers::fixed(report.total_tension, 4)));
    // Each path adds to a pair, an end and the node list, so without pairs the other sections
    // would be empty as well.
    if (report.contributor_pairs.empty()) {
        display.line("\n  {}",
                     display.paint(Ink::Green, "No cross-stakeholder tensions detected."));
        display.line("  (No HINDERS edges found — graph may be unseeded or single-contributor)");
        return display.close(RULE);
    }
    show_pairs(display, report.contributor_pairs);
    show_stress(display, report.pillar_stress);
    // Shows at most half of the ten paths that the report holds.
    show_hot_nodes(display, lists::first(report.hot_nodes, 5));
    display.line();
    display.close(RULE);
}

}  // namespace velmora::vantage
