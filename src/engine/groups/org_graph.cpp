/*
 * Reads an organisation's graph and turns it into text, either as a list of gaps or as a briefing
 * for a prompt. The audit runs two checks that write into one shared `OrgGraphAudit`. The two
 * briefings hand small `add_` functions to `text_of`, which collects their lines in order and
 * turns a failed read into a last line. Wired Leaves come from `read_leaf_wires` and are grouped
 * by contributor before they are printed.
 */
#include "engine/groups/org_graph.hpp"

#include <utility>

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/groups/wired_leaves.hpp"
#include "graph_store/leaves.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::engine::groups {
namespace {

using graph_store::KuzuDriver;
using Lines = std::vector<std::string>;
using TextPair = std::pair<std::string, std::string>;

// Cuts the descriptions in `add_contributors`; the briefing about a proposer prints them whole.
constexpr std::size_t DESCRIPTION_LENGTH = 50;

void check_proposer(const KuzuDriver& driver, std::string_view proposer_id, OrgGraphAudit& audit) {
    // Counts Projects whether or not they have an edge, so a proposer whose Leaves are all unwired
    // still passes.
    audit.proposer_ok = driver.count("MATCH (p:Project) WHERE p.contributor = $cid "
                                     "RETURN count(p) AS n",
                                     {{"cid", proposer_id}}) > 0;
    if (audit.proposer_ok) return;
    audit.missing.push_back(fmt::format(
        "Proposer '{}' has no projects in the graph. Use the Explorer or the graph screen to add "
        "at least one project before running an org-track dialogue.",
        proposer_id));
}

void check_others(const KuzuDriver& driver, std::string_view proposer_id, OrgGraphAudit& audit) {
    audit.other_agents = graph_store::leaf_contributors(driver);
    // Takes out the proposer and blank contributors, so that neither can pass for the second party
    // that the check looks for.
    std::erase_if(audit.other_agents,
                  [&](const std::string& agent) { return agent.empty() || agent == proposer_id; });
    if (!audit.other_agents.empty()) return;
    audit.missing.emplace_back(
        "No other contributors have active ends in the graph. The interference check (IIS) "
        "requires at least one other party with seeded projects. Use the Explorer or graph screen "
        "to add them.");
}

void add_proposer(const KuzuDriver& driver, std::string_view proposer_id, Lines& lines) {
    const auto leaves = driver.query<TextPair>(
        "MATCH (p:Project) WHERE p.contributor = $cid RETURN p.name, p.desc_text ORDER BY p.name",
        {{"cid", proposer_id}});
    lines.push_back(leaves.empty()
                        ? fmt::format("Proposer ({}): no projects seeded yet.", proposer_id)
                        : fmt::format("Proposer ({}) — declared ends:", proposer_id));
    for (const auto& [name, description] : leaves) {
        lines.push_back("  • " + described(name, description));
    }
}

void add_other_parties(const KuzuDriver& driver, std::string_view proposer_id, Lines& lines) {
    // Works from wires, so a contributor whose Leaves have no direct edge to a Bough does not
    // appear here, while the proposer's own list includes unwired Leaves.
    auto others = group_by_contributor(read_leaf_wires(driver));
    others.erase(std::string(proposer_id));
    // One line is added in both cases: the notice, which brings its own line break, or an empty
    // string. Either way a blank line parts the proposer's block from what follows.
    lines.emplace_back(others.empty() ? "\nNo other contributors have seeded ends yet." : "");
    for (const auto& [contributor, leaves] : others) {
        lines.push_back(fmt::format("Other party ({}) — declared ends:", contributor));
        for (const auto& [name, leaf] : leaves) {
            lines.push_back(fmt::format("  • {} [{}]", described(name, leaf.description),
                                        end_labels(leaf.boughs)));
        }
    }
}

void add_affected_parties(const KuzuDriver& driver, Lines& lines) {
    struct Party {
        std::string id, name, type;
    };
    const auto parties = driver.query<Party>(
        "MATCH (a:AffectedParty) RETURN a.id AS id, a.name AS name, a.party_type AS party_type "
        "ORDER BY a.id");
    // The edges are read apart from the parties, because a single match on FURTHERS would drop the
    // parties that have none, and those are the gaps to be reported.
    OrderedMap<std::string, std::vector<std::string>> boughs_of;
    for (const auto& [party, bough] : driver.query<TextPair>(
             "MATCH (a:AffectedParty)-[:FURTHERS]->(e:BasalEnd) WHERE e.id STARTS WITH 'BOUGH_' "
             "RETURN a.id AS party_id, e.id AS bough_id ORDER BY a.id, e.id")) {
        boughs_of[party].push_back(bough);
    }

    for (const auto& party : parties) {
        // Falls back from the name to the id and then to "unknown", so the line has a label even
        // for a node with blank properties.
        const auto label = text::or_else(party.name, text::or_else(party.id, "unknown"));
        const auto type = text::title(text::or_else(party.type, "party"));
        // Null when the party has no edge to a Bough, which selects the "NO ENDS SEEDED" line
        // below.
        const auto* boughs = boughs_of.find(party.id);
        lines.push_back(boughs ? fmt::format("- {} [{}]:\n  FURTHERS → {}", label, type,
                                             text::join(*boughs, ", "))
                               : fmt::format("- {} [{}]: NO ENDS SEEDED ← GRAPH GAP", label, type));
    }
}

void add_contributors(const KuzuDriver& driver, Lines& lines) {
    for (const auto& [contributor, leaves] : group_by_contributor(read_leaf_wires(driver))) {
        lines.push_back(fmt::format("- {} [Contributor]:", contributor));
        for (const auto& [name, leaf] : leaves) {
            // `framed` receives the shortened text with its brackets as separate pieces, so the
            // brackets belong to the gloss and not to the line's format.
            const auto gloss = text::head(leaf.description, DESCRIPTION_LENGTH);
            lines.push_back(fmt::format("  • {}{} → {}", name, framed(" (", gloss, ")"),
                                        text::join(leaf.boughs, ", ")));
        }
    }
}

/// The lines that `add` makes, ended by the error if it fails on the way.
std::string text_of(const std::function<void(Lines&)>& add) {
    // Declared outside the attempt, so the lines made before an error survive it. If the second of
    // two sections fails, the first is still printed, with the error beneath it.
    Lines lines;
    if (const auto read = attempt([&] { add(lines); }); !read) {
        lines.push_back("Graph query error: " + read.error().message);
    }
    return text::join(lines, "\n");
}

}  // namespace

OrgGraphAudit audit_org_graph_completeness(const KuzuDriver& driver, std::string_view proposer_id) {
    OrgGraphAudit audit;
    // Both checks share one attempt: if the first query fails, the second check is not run and its
    // fields keep their defaults. The added sentence makes `missing` non-empty, so `ok()` is false
    // for a graph that could not be read.
    try {
        check_proposer(driver, proposer_id, audit);
        check_others(driver, proposer_id, audit);
    } catch (const database::Error& error) {
        audit.missing.push_back(
            fmt::format("Graph query failed during completeness audit: {}", error.what()));
    }
    return audit;
}

std::string format_org_graph_for_briefing(const KuzuDriver& driver, std::string_view proposer_id) {
    return text_of([&](Lines& lines) {
        add_proposer(driver, proposer_id, lines);
        add_other_parties(driver, proposer_id, lines);
    });
}

std::string generate_org_graph_briefing(const std::optional<KuzuDriver>& driver) {
    const auto state = text_of([&](Lines& lines) {
        // Leaving without a line gives an empty text, so having no driver ends in the same answer
        // as a graph with no parties and no wired Leaves.
        if (!driver) return;
        add_affected_parties(*driver, lines);
        add_contributors(*driver, lines);
    });
    // A failed read does not end here, since its error line makes the text non-empty.
    if (state.empty()) return "GRAPH STATE: No graph data available — all parties have graph gaps.";
    return "GRAPH STATE (current — treat as baseline):\n" + state;
}

}  // namespace velmora::engine::groups
