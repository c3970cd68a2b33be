/*
 * Reads the edges from projects to basal ends out of the graph, groups them by end, and prints the
 * groups as one panel. Reading and showing are separate steps joined only by the report, so the
 * display needs no driver. The report holds an entry for each edge the query returns; the limit of
 * five per end applies only when it is shown.
 */
#include "vantage/ends_report.hpp"

#include <set>

#include "physics/end_names.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "vantage/reporting.hpp"

namespace velmora::vantage {
namespace {

constexpr Rule RULE{"═", 60};
constexpr std::size_t ENTRIES_SHOWN = 5;

EndsReport read_ends(const graph_store::KuzuDriver& driver, std::string_view contributor) {
    // The fields stand in the order of the query's RETURN columns, so the two change together. The
    // name is optional because a project may have none.
    struct Row {
        std::string pillar;
        std::optional<std::string> name;
        std::string description;
        double edge_weight = 0.0;
        std::string contributor;
        bool is_concern = false;
    };
    constexpr auto QUERY = R"(
        MATCH (p:Project)-[f:FURTHERS]->(e:BasalEnd)
        WHERE $contributor = '' OR p.contributor = $contributor
        RETURN e.id, p.name, p.desc_text, f.weight, p.contributor, p.concern
        ORDER BY e.id, f.weight DESC)";
    EndsReport report;
    // A project that serves three ends comes back as three rows but counts once here. Projects
    // with a null name count together as one, and a project without an edge to an end is not
    // counted.
    std::set<std::optional<std::string>> names;
    for (const auto& row : driver.query<Row>(QUERY, {{"contributor", contributor}})) {
        names.insert(row.name);
        report.pillars[row.pillar].push_back({
            .name = text::or_else(row.name.value_or(""), "Unnamed"),
            .description = text::head(row.description, 80),
            .edge_weight = row.edge_weight,
            .contributor = row.contributor,
            .is_concern = row.is_concern,
        });
    }
    // The engine puts a null weight first, and it counts as zero.
    for (auto& [end, entries] : report.pillars) {
        entries = lists::sorted(entries, &EndsEntry::edge_weight, std::greater{});
    }
    report.total_nodes = names.size();
    return report;
}

void show_entry(Display& display, const EndsEntry& entry, bool org_mode) {
    // An entry without a contributor gets no brackets, even in org mode.
    const auto tag = org_mode && !entry.contributor.empty() ? "[" + entry.contributor + "] " : "";
    const auto description =
        entry.description.empty()
            ? ""
            : "  " + display.paint(Ink::Dim, text::ellipsize(entry.description, 55, "…"));
    display.line("      {}{}{}  w={:.2f}{}", tag, text::head(entry.name, 38),
                 entry.is_concern ? " ◆" : "", entry.edge_weight, description);
}

void show_end(Display& display, std::string_view end_id, const std::vector<EndsEntry>& entries,
              bool org_mode) {
    display.line("\n    {}  ({} node{})",
                 display.paint(Ink::Cyan, physics::tiered_end_name(end_id)), entries.size(),
                 entries.size() == 1 ? "" : "s");
    for (const auto& entry : lists::first(entries, ENTRIES_SHOWN)) {
        show_entry(display, entry, org_mode);
    }
    // This return also guards the unsigned subtraction below, which would wrap round with fewer
    // than five entries. Seven entries show five and "...and 2 more"; exactly five show no such
    // line.
    if (entries.size() <= ENTRIES_SHOWN) return;
    const auto more = fmt::format("...and {} more", entries.size() - ENTRIES_SHOWN);
    display.line("      {}", display.paint(Ink::Dim, more));
}

}  // namespace

Result<EndsReport> get_ends_report(const graph_store::KuzuDriver& driver,
                                   std::string_view contributor) {
    return attempt_tagged("[ENDS QUERY ERROR]: ", [&] { return read_ends(driver, contributor); });
}

void display_ends_report(Display& display, const EndsReport& report, bool org_mode) {
    display.banner("GRAPH ENDS REPORT", RULE);
    display.line("  Project nodes in graph: {}", report.total_nodes);
    if (report.pillars.empty()) {
        display.line("\n  No project nodes found.");
        display.line("  (Run a Socratic dialogue or seed a scenario to populate the graph.)");
        return display.close(RULE);
    }
    // The flag picks the tier: ends for which `is_pillar` equals it are listed under its label. A
    // tier without ends prints no heading.
    for (const auto& [label, pillars] : {std::pair{"▲ PILLARS", true}, {"▽ FOUNDATIONS", false}}) {
        const auto tier = lists::filter(report.pillars.entries(), [&](const auto& end) {
            return is_pillar(end.first) == pillars;
        });
        if (!tier.empty()) display.line("\n  {}", display.bold(label));
        for (const auto& [end_id, entries] : tier) show_end(display, end_id, entries, org_mode);
    }
    display.line();
    display.close(RULE);
}

// Keeps the order it is given, so for a list from the report these are the heaviest projects.
std::string leading_names(const std::vector<EndsEntry>& entries, std::size_t count) {
    return text::join(lists::first(entries, count), ", ", &EndsEntry::name);
}

}  // namespace velmora::vantage
