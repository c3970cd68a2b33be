/*
 * Builds short context texts from the graph: one about the person, one about a scenario
 * stakeholder, and one that joins the personal brief with the graph situation. The personal brief
 * walks a table of sections, each of which pairs a heading with a reader that queries the graph
 * and returns entries. The readers do not handle a failed query themselves; the loop that calls
 * them decides whether it costs one section or the whole brief. Each brief is absent, rather than
 * empty, when there is nothing to tell.
 */
#include "engine/verdict/briefs.hpp"

#include "engine/counsel/history.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "physics/end_names.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

using graph_store::KuzuDriver;
using Entries = std::vector<std::string>;
using TextPair = std::pair<std::string, std::string>;

constexpr std::size_t TENSIONS_SHOWN = 4;

std::string named(std::string_view name) {
    return text::or_else(name, "Unnamed");
}

/// Of rows that hold a name and a description.
Entries named_entries(const std::vector<TextPair>& rows, std::size_t description_limit) {
    return lists::map(rows, [&](const TextPair& row) {
        // Trimmed before the cut, so that leading blanks do not use up the limit.
        const auto description = text::head(text::trim(row.second), description_limit);
        return named(row.first) + framed(" (", description, ")");
    });
}

// A project without a status counts as active, here and in the other project queries below.
Entries commitments(const KuzuDriver& driver, const BriefCuts& cuts) {
    return named_entries(
        driver.query<TextPair>(
            "MATCH (p:Project) WHERE coalesce(p.status, 'ACTIVE') = 'ACTIVE' RETURN p.name AS "
            "name, p.desc_text AS desc_text ORDER BY p.name LIMIT 6"),
        cuts.description);
}

Entries goals(const KuzuDriver& driver, const BriefCuts& cuts) {
    return named_entries(driver.query<TextPair>("MATCH (b:PersonalEnd) RETURN b.name AS name, "
                                                "b.desc_text AS desc_text ORDER BY b.name LIMIT 5"),
                         cuts.description);
}

// Gathers the rows under the project's name, so (A, x), (A, y), (B, x) give two entries, the first
// with both ends of A. Projects that share a name, or have none, share an entry. The limit is
// applied after the grouping and counts projects; a LIMIT in the query would count pairs and could
// cut a project's ends short.
Entries tensions(const KuzuDriver& driver, const BriefCuts&) {
    OrderedMap<std::string, Entries> ends_by_leaf;
    for (const auto& [leaf, end] : driver.query<TextPair>(
             "MATCH (p:Project)-[h:HINDERS]->(b:BasalEnd) WHERE coalesce(p.status, 'ACTIVE') = "
             "'ACTIVE' RETURN p.name AS proj, b.id AS pillar ORDER BY p.name, b.id")) {
        ends_by_leaf[named(leaf)].push_back(physics::domain_name(end));
    }
    return lists::map(lists::first(ends_by_leaf.entries(), TENSIONS_SHOWN), [](const auto& leaf) {
        return leaf.first + " ⇥ " + text::join(leaf.second, ", ");
    });
}

// The direction of HINDERS matters: its source is the project that crowds the other. Both must be
// active.
Entries capacity_conflicts(const KuzuDriver& driver, const BriefCuts&) {
    const auto rows = driver.query<TextPair>(
        "MATCH (a:Project)-[:HINDERS]->(b:Project) WHERE coalesce(a.status, 'ACTIVE') = 'ACTIVE' "
        "AND coalesce(b.status, 'ACTIVE') = 'ACTIVE' RETURN a.name AS src, b.name AS dst ORDER BY "
        "a.name, b.name LIMIT 6");
    return lists::map(rows, [](const TextPair& row) {
        return named(row.first) + " crowds " + named(row.second);
    });
}

Entries prior_verdicts(const KuzuDriver& driver, const BriefCuts& cuts) {
    Entries entries;
    for (const auto& [maxim, verdict] : driver.query<TextPair>(
             "MATCH (m:ManifoldPoint) WHERE m.formal_maxim IS NOT NULL RETURN m.formal_maxim AS "
             "maxim, m.verdict AS verdict ORDER BY m.timestamp_ms DESC LIMIT 3")) {
        // Skipped after the query's LIMIT, so an empty maxim leaves fewer than three entries and
        // no older verdict moves up.
        if (maxim.empty()) continue;
        entries.push_back(fmt::format("[{}] \"{}\"", text::or_else(verdict, "UNKNOWN"),
                                      text::head(maxim, cuts.maxim)));
    }
    return entries;
}

// One line of the personal brief. The readers are plain function pointers with one signature, so
// each takes the cuts, even where it has no use for them.
struct Section {
    std::string_view heading;
    Entries (*read)(const KuzuDriver&, const BriefCuts&);
    std::string_view separator = "; ";
    /// There is no brief when it cannot be read.
    bool essential = false;
};

// The order here is the order of the lines in the brief.
constexpr Section SECTIONS[] = {
    {.heading = "Active commitments: ", .read = commitments, .essential = true},
    {.heading = "Personal goals: ", .read = goals},
    {.heading = "Active tensions: ", .read = tensions},
    {.heading = "Capacity conflicts: ", .read = capacity_conflicts},
    {.heading = "Prior verdicts: ", .read = prior_verdicts, .separator = " | ", .essential = true},
};

}  // namespace

std::optional<std::string> generate_personal_brief(const KuzuDriver& driver,
                                                   const BriefCuts& cuts) {
    Entries lines;
    for (const auto& section : SECTIONS) {
        const auto entries = attempt([&] { return section.read(driver, cuts); });
        // A failed read of an essential section ends the brief at once. A section that was read
        // but is empty is only left out, essential or not.
        if (!entries && section.essential) return std::nullopt;
        if (!entries || entries->empty()) continue;
        lines.push_back(std::string(section.heading) + text::join(*entries, section.separator));
    }
    // The history and the patterns below are added only to a brief that already has a section;
    // they do not make one by themselves.
    if (lines.empty()) return std::nullopt;

    if (const auto history = counsel::generate_moral_history_digest(driver)) {
        // Only the first line of the digest is used, which keeps the history to one line like the
        // sections above it.
        lines.push_back(text::before(*history, "\n"));
    }
    if (const auto patterns = counsel::read_pattern_digest(driver)) {
        lines.push_back("Standing patterns: " + *patterns);
    }
    return "PERSONAL CONTEXT (from this person’s graph — use to personalise your question):\n" +
           text::join(lines, "\n");
}

// A failed query and a stakeholder without active projects give the same result, no brief. Unlike
// the commitments, these projects have no LIMIT, so each active one is listed, with its
// description cut to `persona_description`.
std::optional<std::string> generate_persona_brief(const KuzuDriver& driver,
                                                  std::string_view contributor_tag,
                                                  const BriefCuts& cuts) {
    if (contributor_tag.empty()) return std::nullopt;
    const auto leaves = attempt([&] {
        return driver.query<TextPair>(
            "MATCH (p:Project) WHERE p.contributor = $tag AND coalesce(p.status, 'ACTIVE') = "
            "'ACTIVE' RETURN p.name AS name, p.desc_text AS desc_text ORDER BY p.name",
            {{"tag", contributor_tag}});
    });
    if (!leaves || leaves->empty()) return std::nullopt;
    return fmt::format(
        "PERSONA CONTEXT — {} (scenario stakeholder):\nThis person’s seeded ends: {}",
        contributor_tag, text::join(named_entries(*leaves, cuts.persona_description), "; "));
}

// The personal brief comes first, with a blank line between the two. If one is missing the other
// stands alone, and nothing is returned only when both are missing.
std::optional<std::string> generate_unified_context_block(const KuzuDriver& driver, Track track) {
    const auto personal = generate_personal_brief(driver);
    const auto situation = generate_graph_situation_brief(driver, track);
    if (personal && situation) return *personal + "\n\n" + *situation;
    return personal ? personal : situation;
}

}  // namespace velmora::engine::verdict
