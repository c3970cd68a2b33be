/*
 * Writes the approved candidates into the graph as Branches and sums up what happened. Each
 * becomes a draft that either revises an existing Branch or goes through the duplicate check and
 * is created under a free id. All of them share one `Write`, whose list of known ends grows as
 * Branches are added. A failed node write is counted and the loop goes on, whereas an exception
 * ends the whole transaction.
 */
#include "engine/seeding/graph_write.hpp"

#include "engine/foundation/bootstrap.hpp"
#include "engine/seeding/commit.hpp"
#include "engine/seeding/duplicates.hpp"
#include "graph_store/upsert.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/ids.hpp"

namespace velmora::engine::seeding {
namespace {

struct Write {
    const graph_store::KuzuDriver& driver;
    std::string_view session_tag;
    /// The graph's ends, and then the Branches that this write has added.
    std::vector<DedupEntry> known;
    WriteSummary summary;
};

// Tries the plain stem first, then the stem with _2, _3 and so on. The answer holds only while the
// caller keeps the driver's lock.
std::string free_branch_id(const Write& write, std::string_view name) {
    const auto stem = fmt::format("EXPLORE_BRANCH_{}_{}", write.session_tag, lower_slug(name));
    auto id = stem;
    for (int suffix = 2; graph_store::node_exists(write.driver, {"PersonalEnd", id}); ++suffix) {
        id = fmt::format("{}_{}", stem, suffix);
    }
    return id;
}

// An empty contributor id may reword any Branch, another only those attributed to it. The result
// tells whether a Branch matched. Its id and relationships stay as they are.
bool reword_own_branch(const graph_store::KuzuDriver& driver, const NodeDraft& branch) {
    return driver.exists(
        "MATCH (b:PersonalEnd {id: $id}) WHERE $cid = '' OR b.attributed_by = $cid "
        "SET b.name = $name, b.desc_text = $description RETURN b.id",
        {{"id", branch.id},
         {"cid", branch.contributor_id},
         {"name", branch.name},
         {"description", branch.description}});
}

/// False when the id names no Branch that this contributor may revise.
bool handle_as_update(Write& write, const NodeDraft& branch) {
    const auto matched =
        attempt_aloud(fmt::format("[E2 BRANCH UPDATE ERROR]: Failed to update '{}': ", branch.name),
                      [&] { return reword_own_branch(write.driver, branch); });
    if (!matched) {
        ++write.summary.errors;
        // A failed update counts as handled; false would make the caller create a second Branch
        // from the same candidate.
        return true;
    }
    if (!*matched) return false;
    console::line("[E2 BRANCH]: Node '{}' updated ({})", branch.name, branch.id);
    ++write.summary.nodes_updated;
    return true;
}

// Replaces any id the draft came with, and does so in the caller's draft, which needs it for the
// summary. The lock is held from the search until the node is written.
Result<int> commit_under_free_id(const Write& write, NodeDraft& branch) {
    // Another session may be about to take the same id.
    const auto held = write.driver.lock();
    branch.id = free_branch_id(write, branch.name);
    return e2_commit_branch_node(write.driver, branch);
}

void handle_as_new(Write& write, NodeDraft branch) {
    auto meaning = dedup_text(branch.name, branch.description);
    // If the text cannot be embedded, `value()` throws, which abandons the candidates written
    // before this one too.
    const auto verdict = e2_is_duplicate(meaning, write.known).value();
    if (verdict.is_duplicate()) {
        console::line("[E2 DEDUP]: '{}' blocked — cosine {:.3f} ≥ {} against existing node {}",
                      branch.name, verdict.similarity, DUPLICATE_THRESHOLD, *verdict.best_match_id);
        ++write.summary.skipped_duplicates;
        write.summary.duplicate_names.push_back(branch.name);
        return;
    }

    const auto edges = commit_under_free_id(write, branch);
    if (!edges) {
        ++write.summary.errors;
        return;
    }
    ++write.summary.nodes_created;
    write.summary.basal_mappings += *edges;
    // The first end is read only if an edge was made, which proves that the list is not empty.
    write.summary.created_nodes.push_back(
        {branch.id, branch.name, branch.description, *edges > 0 ? branch.basal_ids.front() : ""});
    // Lets later candidates of the same run be checked against this Branch, so that of two with
    // the same text only the first is created.
    write.known.push_back({branch.id, std::move(meaning)});
}

// An absent `node_id` and one that is present but null both become an empty id. Without a
// description the name stands in, so the text is not left blank.
NodeDraft draft_of(const Candidate& candidate, std::string_view contributor_id) {
    const auto name = candidate.name.value_or("unnamed");
    return {.id = candidate.node_id ? candidate.node_id->value_or("") : "",
            .name = name,
            .description = candidate.description.value_or(name),
            .basal_ids = candidate.basal_connections,
            .contributor_id = std::string(contributor_id)};
}

}  // namespace

WriteSummary run_e2_graph_write(const std::vector<Candidate>& approved_candidates,
                                std::string_view session_tag, const graph_store::KuzuDriver& driver,
                                std::string_view contributor_id) {
    Write write{driver, session_tag, e2_fetch_existing_for_dedup(driver)};
    // A crash in the middle leaves none of the candidates written.
    driver.transaction([&] {
        for (const auto& candidate : approved_candidates) {
            auto branch = draft_of(candidate, contributor_id);
            // A missing action means New, and an update without an id has nothing to revise, so it
            // is treated as new.
            const bool revises =
                candidate.action.value_or(CandidateAction::New) == CandidateAction::Update &&
                !branch.id.empty();
            // The draft is moved only after the update has been ruled out or has matched no
            // Branch, so `handle_as_update` still sees it whole.
            if (!revises || !handle_as_update(write, branch))
                handle_as_new(write, std::move(branch));
        }
    });
    // Runs after the transaction, so a failure here does not undo the Branches. When there were
    // only duplicates or errors, nothing changed and it is not needed.
    if (write.summary.nodes_created + write.summary.nodes_updated > 0) {
        recalculate_holarchic_geometry(driver);
    }
    return std::move(write.summary);
}

}  // namespace velmora::engine::seeding
