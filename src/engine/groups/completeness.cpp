/*
 * Asks the model once which ends the parties lack and parses its labelled lines into proposals.
 * The prompt joins an excerpt of the case with two views of the graph, the contributor ids and the
 * ends already wired. A graph that cannot be read does not stop the audit, since both views then
 * put a substitute text in the prompt; a model call that fails does.
 */
#include "engine/groups/completeness.hpp"

#include <utility>

#include "engine/foundation/prompt_blocks.hpp"
#include "engine/groups/case_calls.hpp"
#include "engine/groups/group_brief.hpp"
#include "engine/groups/prompts.hpp"
#include "engine/groups/wired_leaves.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::groups {
namespace {

using graph_store::KuzuDriver;

std::string canonical_ids_block(const KuzuDriver& driver, std::string_view proposer_id) {
    const auto ids = attempt([&] {
        return driver.query<std::string>(
            "MATCH (c:Contributor) WHERE c.id <> '' AND c.id <> $cid RETURN c.id ORDER BY c.id",
            {{"cid", proposer_id}});
    });
    if (!ids || ids->empty()) return "  (no canonical IDs found — use contributor_tag values)";
    return bulleted(*ids, "  ");
}

std::string graph_state(const KuzuDriver& driver) {
    const auto wires = attempt([&] { return read_leaf_wires(driver); });
    if (!wires) return fmt::format("[Graph query error: {}]", wires.error().message);
    if (wires->empty()) return "No ends wired yet.";

    OrderedMap<std::string, std::string> by_party;
    // Each party gathers its wires under one heading: two wires of ana give "ana:" and two
    // bullets. Wires whose contributor is missing or empty share the heading "unknown".
    for (const auto& wire : *wires) {
        by_party[text::or_else(wire.contributor.value_or(""), UNKNOWN_CONTRIBUTOR)] +=
            "\n  • " + described(wire.name + " → " + wire.bough, wire.description);
    }
    return text::join(by_party, "\n",
                      [](const auto& party) { return party.first + ":" + party.second; });
}

// A line without one of these labels at its start is dropped, so a value that runs on to a second
// line keeps its first line alone. A label that comes again within a block overwrites the earlier
// value.
void read_line(const std::string& line, CompletenessProposal& proposal) {
    const auto read = [&](std::string_view label, auto& value) {
        if (line.starts_with(label)) value = text::trim(text::after(line, label));
    };
    read("PARTY:", proposal.party);
    read("END NAME:", proposal.name);
    read("DESCRIPTION:", proposal.desc);
    read("BOUGH:", proposal.bough);
    read("REASON:", proposal.reason);
}

/// A blank line closes a block only once it is whole, whereas "PARTY:" always starts a new one.
std::vector<CompletenessProposal> read_proposals(std::string_view reply) {
    const auto is_whole = [](const CompletenessProposal& block) {
        return !block.party.empty() && !block.name.empty();
    };
    // Starting with one block keeps `back()` valid from the first line on.
    std::vector<CompletenessProposal> blocks(1);
    for (const auto& written : text::lines(reply)) {
        const auto line = text::trim(written);
        // With "PARTY: ana", a blank, "END NAME: rest" and a blank, the first line opens block
        // two, the first blank leaves it open as it has no name yet, and the second blank opens
        // block three.
        if (line.empty() ? is_whole(blocks.back()) : line.starts_with("PARTY:")) {
            blocks.emplace_back();
        }
        read_line(line, blocks.back());
    }
    // Removes the unused first block, the empty one after a final blank line, and blocks that lack
    // a party or a name.
    std::erase_if(blocks, std::not_fn(is_whole));
    return blocks;
}

}  // namespace

Result<std::vector<CompletenessProposal>> run_graph_completeness_audit(
    std::string_view case_context, const KuzuDriver& driver, std::string_view proposer_id) {
    const auto prompt = fill(prompts::completeness_audit,
                             {{"case_context", text::head(case_context, CASE_EXCERPT_LENGTH)},
                              {"canonical_ids_block", canonical_ids_block(driver, proposer_id)},
                              {"graph_state", graph_state(driver)}});
    const auto reply = ask_socratic(prompt, 1500);
    if (!reply) return reply.error();
    return read_proposals(*reply);
}

}  // namespace velmora::engine::groups
