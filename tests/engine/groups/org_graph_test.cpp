/*
 * The ends that people and affected parties have wired into the graph are rendered as text for
 * briefings and checked for gaps. One workplace graph supplies the awkward cases: indirect wires,
 * missing names, a leaf without a contributor and an overlong description. A seeded but otherwise
 * empty graph and a deleted database then show that "nothing there" and "could not read" give
 * different texts. The last tests hand the same graph to a scripted model and parse the proposals
 * it returns.
 */
#include "engine/groups/org_graph.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/groups/completeness.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/layout.hpp"

namespace velmora::engine::groups {
namespace {

using namespace testing;

// One character over the 50 that the graph state shows, and made of two-byte characters so that a
// cut by bytes would show.
const std::string LONG = text::repeat("é", 51);

graph_store::KuzuDriver workplace() {
    const auto graph = kit::seeded_graph();
    // The names are added out of alphabetical order, so the sorted output below cannot be an
    // accident of insertion.
    for (const auto* name : {"bo", "ana", "cy"}) kit::add_contributor(graph, name);
    kit::add_branch(graph, "B", "Health", "BOUGH_VITALITY");
    kit::add_leaf(graph, "A1", "Audit", "BOUGH_POLITEIA", {{"contributor", "ana"}});
    kit::add_leaf(graph, "B1", "Teach", "BOUGH_CARE", {{"contributor", "bo"}, {"desc_text", LONG}});
    kit::add_edge(graph, "B1", "FURTHERS", "BOUGH_MASTERY");
    // This leaf hangs from a personal branch and reaches a bough only through it, so cy has an end
    // but no direct wire.
    kit::add_leaf(graph, "C1", "Run", "B", {{"contributor", "cy"}});
    kit::add_leaf(graph, "N1", "Stray", "BOUGH_CARE", {{"contributor", std::nullopt}});
    graph_store::upsert_node(graph, "AffectedParty", "P1",
                             {{"name", "Town"}, {"party_type", "NGO"}});
    // With neither name nor type, this party has to be shown by its id and a general label. Its
    // one wire goes to a branch, so it counts as having no ends.
    graph_store::upsert_node(graph, "AffectedParty", "P2", {});
    kit::add_edge(graph, "P1", "FURTHERS", "BOUGH_CARE");
    kit::add_edge(graph, "P2", "FURTHERS", "B");
    return graph;
}

TEST(OrgGraph, OnlyDirectWiresAreShown) {
    const auto graph = workplace();
    // The audit still counts cy as another party with ends, although both renderings below leave
    // cy out.
    EXPECT_THAT(audit_org_graph_completeness(graph, "ana"),
                FieldsAre(IsEmpty(), true, ElementsAre("bo", "cy")));
    // The proposer's ends are listed by name alone, while another party's carry the full
    // description and every bough they further directly.
    EXPECT_EQ(format_org_graph_for_briefing(graph, "ana"),
              "Proposer (ana) — declared ends:\n  • Audit\n\n"
              "Other party (bo) — declared ends:\n  • Teach: " +
                  LONG + " [Care, Mastery]");
    // Here the description is cut to 50 characters and the boughs keep their ids. The leaf without
    // a contributor does not appear.
    EXPECT_EQ(generate_org_graph_briefing(graph),
              "GRAPH STATE (current — treat as baseline):\n"
              "- Town [Ngo]:\n  FURTHERS → BOUGH_CARE\n"
              "- P2 [Party]: NO ENDS SEEDED ← GRAPH GAP\n"
              "- ana [Contributor]:\n  • Audit → BOUGH_POLITEIA\n"
              "- bo [Contributor]:\n  • Teach (" +
                  text::repeat("é", 50) + ") → BOUGH_CARE, BOUGH_MASTERY");
}

TEST(OrgGraph, AnEmptyGraphAndAnUnreadOneDiffer) {
    const auto graph = kit::seeded_graph();
    // An empty graph yields two separate findings, one for the proposer and one for the absence of
    // others.
    EXPECT_THAT(audit_org_graph_completeness(graph, "ana").missing,
                ElementsAre(StartsWith("Proposer 'ana' has no"), StartsWith("No other")));
    EXPECT_EQ(format_org_graph_for_briefing(graph, "ana"),
              "Proposer (ana): no projects seeded yet.\n\n"
              "No other contributors have seeded ends yet.");
    EXPECT_THAT(generate_org_graph_briefing(graph), StartsWith("GRAPH STATE: No graph data"));

    // Deleting the database makes every query fail. The audit must then report one failed query,
    // not claim that ends are missing.
    database::remove_database(graph.path());
    EXPECT_THAT(audit_org_graph_completeness(graph, "ana").missing,
                ElementsAre(StartsWith("Graph query failed")));
    EXPECT_THAT(format_org_graph_for_briefing(graph, "ana"), StartsWith("Graph query error: "));
    EXPECT_THAT(generate_org_graph_briefing(graph), HasSubstr(":\nGraph query error: "));
}

TEST(Completeness, TheModelSeesTheOtherPartiesAndItsSilenceIsNoFinding) {
    kit::ScriptedProvider model;
    // No reply is scripted, so the audit fails instead of returning an empty list, which would
    // read as a complete graph.
    EXPECT_FALSE(run_graph_completeness_audit("the case", workplace(), "ana"));
    // The proposer is left out of the list of other parties. The stray leaf, absent from the
    // briefing texts, is shown to the model under "unknown".
    EXPECT_THAT(model.last_prompt(),
                AllOf(HasSubstr("other form:\n  bo\n  cy\n\n"),
                      HasSubstr("ana:\n  • Audit → BOUGH_POLITEIA\nbo:\n  • Teach → BOUGH_CARE: é"),
                      HasSubstr("\nunknown:\n  • Stray → BOUGH_CARE\n")));
}

TEST(Completeness, ProposalsAreReadBlockByBlock) {
    kit::ScriptedProvider model;
    const auto graph = kit::seeded_graph();
    // A proposal needs PARTY followed by END NAME, and fields not given are left out. In the
    // second reply the words "graph completeness" must not pass for the all-clear, and CRLF and
    // U+2028 both end a line. In the third a new PARTY opens a new block, a blank line may precede
    // END NAME, but one after it closes the block, so REASON is lost. The fourth never has a name
    // after its party.
    for (const auto& [reply, proposals] : std::vector<std::pair<const char*, const char*>>{
             {"GRAPH COMPLETE", "[]"},
             {"For graph completeness:\r\n PARTY:bo\u2028END NAME:  Rest \nDESCRIPTION: d\n"
              "BOUGH: b\nREASON: r",
              R"([{"party": "bo", "name": "Rest", "desc": "d", "bough": "b", "reason": "r"}])"},
             {"PARTY: a\nEND NAME: x\nPARTY: b\n\nEND NAME: y\n\nREASON: lost",
              R"([{"party": "a", "name": "x"}, {"party": "b", "name": "y"}])"},
             {"END NAME: x\nPARTY: a\nBOUGH: b\n**PARTY:** c", "[]"},
         }) {
        model.on("", reply);
        EXPECT_EQ(json::dump(json::encode(*run_graph_completeness_audit("case", graph, "ana"))),
                  proposals);
    }
}

}  // namespace
}  // namespace velmora::engine::groups
