/*
 * Carries out the model's requests to read the graph and to propose a Branch. Both tools answer in
 * JSON text and report a failed query or a missing argument as a tool error for the model to read.
 * They work on the caller's proposals list: tool_propose_node appends to it and tool_read_graph
 * lists it, so the model can see what it has already put forward.
 */
#include "engine/think/augmentation_tools.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/tool_dispatch.hpp"
#include "physics/ends.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::think {
namespace {

using seeding::Candidate;

struct BranchEntry {
    std::string name;
    std::string desc;
};
VELMORA_RECORD(BranchEntry, name, desc)

struct ProposalEntry {
    // Set only in the reply to a proposal; entries in the graph summary leave it unset.
    Omittable<std::string> status;
    std::string name;
    std::vector<std::string> boughs;
};
VELMORA_RECORD(ProposalEntry, status, name, boughs)

struct GraphSummary {
    OrderedMap<std::string, std::vector<BranchEntry>> populated_boughs;
    std::vector<std::string> vacuum_boughs;
    std::vector<ProposalEntry> already_proposed_this_session;
};
VELMORA_RECORD(GraphSummary, populated_boughs, vacuum_boughs, already_proposed_this_session)

struct WiredBranch {
    std::string bough_id;
    std::string name;
    std::string desc;
};

// Without attributed_by, $everyone is true and the WHERE holds for all Branches, whatever $cid is.
// A Branch that furthers two Boughs comes back as two rows.
std::vector<WiredBranch> wired_branches(const graph_store::KuzuDriver& driver,
                                        std::optional<std::string_view> attributed_by) {
    return driver.query<WiredBranch>(
        "MATCH (b:PersonalEnd)-[:FURTHERS]->(bough:BasalEnd) "
        "WHERE $everyone OR b.attributed_by = $cid RETURN bough.id, b.name, b.desc_text",
        {{"everyone", !attributed_by}, {"cid", attributed_by.value_or("")}});
}

ProposalEntry entry_of(const Candidate& proposal) {
    return {.name = proposal.name.value_or(""),
            .boughs = lists::map(proposal.basal_connections, [](const auto& id) {
                return end_label(id, LabelStyle::BoughOrId);
            })};
}

/// The schema says "bough" and the procedure "boughs", so a model may use either.
std::vector<std::string> named_boughs(const Json& arguments) {
    // An empty or missing "bough" falls through to "boughs". Either may hold an array or a
    // comma-separated text.
    const auto key = json::field(arguments, "bough").truthy() ? "bough" : "boughs";
    const auto given = json::field(arguments, key);
    if (given.value().is_array()) return lists::map(given.items(), json::plain);
    return text::split(text_argument(arguments, key), ",");
}

// Brings each name to the form of an id before testing it, so " mastery " and "bough_mastery" both
// become BOUGH_MASTERY. The prefix is removed and put back so that it is not doubled. Names that
// match no Bough are passed over, and the first match wins.
std::optional<std::string> first_valid_bough(const Json& arguments) {
    for (const auto& named : named_boughs(arguments)) {
        const auto id = std::string(physics::BOUGH_PREFIX) +
                        text::remove_prefix(text::upper(text::trim(named)), physics::BOUGH_PREFIX);
        if (physics::is_bough(id)) return id;
    }
    return std::nullopt;
}

}  // namespace

std::string tool_read_graph(const graph_store::KuzuDriver& driver,
                            std::optional<std::string_view> attributed_by,
                            const std::vector<Candidate>& proposals) {
    const auto branches = attempt([&] { return wired_branches(driver, attributed_by); });
    if (!branches) return tool_error(branches.error().message);

    GraphSummary summary{.already_proposed_this_session = lists::map(proposals, entry_of)};
    // Boughs come out in the order of BOUGH_IDS, whatever order the query gave. One whose rows all
    // lack a name counts as vacant: its key is created only by the first push_back, which the
    // contains check below relies on.
    for (const auto bough : physics::BOUGH_IDS) {
        const auto label = end_label(bough);
        for (const auto& branch : *branches) {
            if (branch.bough_id != bough || branch.name.empty()) continue;
            summary.populated_boughs[label].push_back(
                {text::trim(branch.name), text::head(text::trim(branch.desc), 80)});
        }
        if (!summary.populated_boughs.contains(label)) summary.vacuum_boughs.push_back(label);
    }
    return json::dump(json::encode(summary));
}

std::string tool_propose_node(const Json& arguments, std::vector<Candidate>& proposals) {
    const auto name = text::trim(text_argument(arguments, "name"));
    const auto description = text::or_else(text_argument(arguments, "description"), name);
    const auto rationale = text_argument(arguments, "rationale");
    // Both checks come before the push_back, so a refused call leaves proposals as it was.
    if (name.empty()) return tool_error("name is required");
    const auto bough = first_valid_bough(arguments);
    if (!bough) return tool_error("a valid BOUGH_ID is required");

    proposals.push_back({.name = name,
                         .description = text::trim(description),
                         .basal_connections = {*bough},
                         .rationale = text::trim(rationale),
                         .action = seeding::CandidateAction::New});
    // Built from the stored candidate, so the model sees the one Bough that was taken, even if it
    // named several.
    auto accepted = entry_of(proposals.back());
    accepted.status.emplace("proposed");
    return json::dump(json::encode(accepted));
}

}  // namespace velmora::engine::think
