/*
 * Writes one node and its relationships to the graph. Both public functions go through
 * `in_one_transaction`, which runs `write_branch` or `write_project`. These build a `NodeWriter`,
 * write the node first, stop if that fails, and only then wire it to its ends. A relationship that
 * cannot be made costs a warning and is left out of the count, but is not returned as a failure.
 */
#include "engine/seeding/commit.hpp"

#include "engine/foundation/new_leaf.hpp"
#include "graph_store/stored_values.hpp"
#include "graph_store/upsert.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"

namespace velmora::engine::seeding {
namespace {

// Given to FURTHERS and HINDERS relationships alike.
constexpr double EDGE_WEIGHT = 0.5;
constexpr double LEAF_WEIGHT = 0.85;

/// The writes of one node, all stamped with one time.
struct NodeWriter {
    // The writer only refers to the driver, the draft and the text of its views, so all of them
    // must outlive it.
    const graph_store::KuzuDriver& driver;
    std::string_view table;
    /// Begins its lines on the console.
    std::string_view tag;
    const NodeDraft& draft;
    // Read once, when the writer is built, so the node and its relationships share one time even
    // if the clock moves on. It is initialised from `draft`, which must therefore stay declared
    // above it.
    std::int64_t now = draft.created_at.value_or(clock::now_ms());

    /// `always` is written whether or not the node exists.
    Status write(graph_store::Properties when_new, graph_store::Properties always = {}) const {
        always.set("name", draft.name);
        always.set("desc_text", draft.description);
        when_new.set("created_at", now);
        // A new node needs the `always` values as well, so they are copied into the set used for
        // creation. An existing node gets `always` alone and keeps its `created_at`.
        for (const auto& [key, value] : always) when_new.set(key, value);
        return attempt_aloud(
            fmt::format("[{} ERROR]: Kuzu write failed for '{}': ", tag, draft.name),
            [&] { graph_store::upsert_node(driver, table, draft.id, when_new, always); });
    }

    /// How many of the relationships exist afterwards.
    int wire(std::string_view type, const std::vector<std::string>& end_ids) const {
        int count = 0;
        for (const auto& end_id : end_ids) {
            const auto wired = attempt([&] {
                return graph_store::upsert_rel(driver, {table, draft.id}, type,
                                               {"BasalEnd", end_id},
                                               {{"weight", EDGE_WEIGHT}, {"created_at", now}});
            });
            // Two cases count as not wired: the call failed, or it gave false because the graph
            // has no such end. The warning below tells them apart.
            if (wired.value_or(false)) {
                ++count;
            } else {
                console::line("[{} WARNING]: {} edge to {} failed: {}", tag, type, end_id,
                              wired ? "the graph has no such end" : wired.error().message);
            }
        }
        return count;
    }
};

Result<int> write_branch(const graph_store::KuzuDriver& driver, const NodeDraft& branch) {
    const NodeWriter writer{driver, "PersonalEnd", "E2 BRANCH", branch};
    const auto written = writer.write({{"category", "personal"},
                                       {"integrity", 1.0},
                                       {"vitality", 1.0},
                                       {"attestation_status", "confirmed"},
                                       {"attributed_by", branch.contributor_id}});
    if (!written) return written.error();
    // With at most one end passed on, the result is 0 or 1. For ends A and B, only A is wired.
    const int furthered = writer.wire("FURTHERS", lists::first(branch.basal_ids, 1));
    console::line("[E2 BRANCH]: Node '{}' written ({}), {} FURTHERS edge(s)", branch.name,
                  branch.id, furthered);
    return furthered;
}

Result<int> write_project(const graph_store::KuzuDriver& driver, const NodeDraft& leaf,
                          const std::vector<std::string>& hinders_ids) {
    const NodeWriter writer{driver, "Project", "E2 COMMIT", leaf};
    auto when_new = new_leaf_properties(leaf.name, leaf.description, LEAF_WEIGHT, writer.now);
    when_new.set("contributor", leaf.contributor_id);
    // `updated_at` goes with the values written each time, so it moves on a rewrite while
    // `created_at` stays. On a new node both come from `writer.now`.
    const auto written = writer.write(when_new, {{"updated_at", writer.now}});
    if (!written) return written.error();
    const int furthered = writer.wire("FURTHERS", leaf.basal_ids);
    // The HINDERS count reaches only the console; the caller gets the FURTHERS count.
    const int hindered = writer.wire("HINDERS", hinders_ids);
    console::line("[E2]: Node '{}' written ({}), {} FURTHERS + {} HINDERS edge(s)", leaf.name,
                  leaf.id, furthered, hindered);
    return furthered;
}

/// The node and its relationships, so that a crash leaves none or all of them.
template <class Write>
Result<int> in_one_transaction(const graph_store::KuzuDriver& driver, Write write) {
    return attempt([&] {
        return driver.transaction([&] {
            const auto written = write();
            // A failure that was merely returned would look like success to the transaction.
            // Throwing makes it roll back, and the outer `attempt` turns the exception into a
            // `Result` again with the same message.
            if (!written) throw database::Error(written.error().message);
            return *written;
        });
    });
}

}  // namespace

Result<int> e2_commit_branch_node(const graph_store::KuzuDriver& driver, const NodeDraft& branch) {
    return in_one_transaction(driver, [&] { return write_branch(driver, branch); });
}

Result<int> e2_commit_project_node(const graph_store::KuzuDriver& driver, const NodeDraft& leaf,
                                   const std::vector<std::string>& hinders_ids) {
    return in_one_transaction(driver, [&] { return write_project(driver, leaf, hinders_ids); });
}

}  // namespace velmora::engine::seeding
