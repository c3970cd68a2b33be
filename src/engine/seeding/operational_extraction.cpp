/*
 * Asks a model which tasks and blockers a narrative mentions for the given nodes, and writes them
 * to the graph one node at a time. The prompt lists each node with its id, the reply is searched
 * for a list of entries, and each entry is matched back to a node by that id before anything is
 * written. A failed model call ends the run with a Failure, while a failed write costs only its
 * own entry.
 */
#include "engine/seeding/operational_extraction.hpp"

#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/seeding/prompts.hpp"
#include "graph_store/stored_values.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::seeding {
namespace {

std::string extraction_prompt(const Transcript& narrative, const std::vector<CreatedNode>& nodes) {
    const auto listed = text::join(nodes, "\n", [](const CreatedNode& node) {
        return fmt::format("- ID: {} | Name: {} | {}", node.id, node.name, node.description);
    });
    return fill(prompts::operational_extraction,
                {{"nodes", listed}, {"transcript", render_narrative(narrative)}});
}

// Takes the first array inside an object, whatever its key, so {"note": "x", "projects": [...]}
// yields the projects. Only a reply without one goes to read_list, and when that finds nothing
// either the result is an empty array, which the caller's loop passes over.
Json entries_in(const Reply& reply) {
    if (reply.json() && reply.json()->is_object()) {
        for (const auto& value : *reply.json()) {
            if (value.is_array()) return value;
        }
    }
    return read_list(reply).value_or(Json::array());
}

/// Whether a Leaf took them.
bool store(const graph_store::KuzuDriver& driver, const OperationalDetails& details) {
    try {
        // The query returns a row only if a Project with this id was matched, so an id that
        // belongs to no Leaf gives false without an error. Both properties are set together, so an
        // empty list replaces what was stored before.
        return driver.exists(
            "MATCH (p:Project {id: $proj_id}) "
            "SET p.tasks_json = $tasks_json, p.blockers_json = $blockers_json RETURN p.id",
            {{"proj_id", details.project_id},
             {"tasks_json", graph_store::kuzu_safe_json_dumps(details.tasks)},
             {"blockers_json", graph_store::kuzu_safe_json_dumps(details.blockers)}});
    } catch (const database::Error& error) {
        console::line("[E2 OPERATIONAL ERROR]: Kuzu write failed for {}: {}", details.project_id,
                      error.what());
        return false;
    }
}

}  // namespace

Result<std::vector<OperationalDetails>> run_e2_operational_extraction(
    const Transcript& narrative, const std::vector<CreatedNode>& created_projects,
    const graph_store::KuzuDriver& driver) {
    std::vector<OperationalDetails> stored;
    // With nothing to read or nothing to attach it to, the result is an empty success and no model
    // is called.
    if (narrative.empty() || created_projects.empty()) return stored;

    const auto reply =
        call_llm(extraction_prompt(narrative, created_projects),
                 {.call_type = CallType::E2Operational, .max_tokens = 4000, .temperature = 0.1});
    if (reply.failed()) {
        console::line("[E2 OPERATIONAL ERROR]: LLM call failed: {}", reply.failure()->message);
        return Failure{reply.failure()->message};
    }
    for (const auto& entry : entries_in(reply)) {
        const auto* node = lists::find(created_projects, json::field(entry, "project_id").text(),
                                       &CreatedNode::id);
        // Drops an entry whose id is not among the given nodes, so the model cannot direct a write
        // to another Leaf. The id and name stored below come from the node, not from the reply.
        if (!node) continue;
        OperationalDetails details{node->id, node->name, present_items(json::field(entry, "tasks")),
                                   present_items(json::field(entry, "blockers"))};
        // Skipped before the write, because storing two empty lists would erase earlier details.
        if (details.tasks.empty() && details.blockers.empty()) continue;
        if (store(driver, details)) stored.push_back(std::move(details));
    }
    return stored;
}

}  // namespace velmora::engine::seeding
