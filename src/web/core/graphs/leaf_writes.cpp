#include "web/core/graphs/leaf_writes.hpp"

#include <map>
#include <stdexcept>
#include <utility>

#include "engine/foundation/new_leaf.hpp"
#include "graph_store/upsert.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/ids.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/graphs/graph_nodes.hpp"

namespace velmora::web {
namespace {

constexpr std::size_t SLUG_LENGTH = 40;
constexpr double LEAF_TO_BRANCH_WEIGHT = 0.5;

struct LeafWrite {
    const graph_store::KuzuDriver& driver;
    const LeafWriteOptions& options;
    std::int64_t batch_time;
    /// By lower-cased name, the Leaves of this batch.
    std::map<std::string, std::string> written;
    LeafTally tally;
};

bool is_branch(const graph_store::KuzuDriver& driver, std::string_view id) {
    return !id.empty() && graph_store::node_exists(driver, {to_word(NodeKind::Branch), id});
}

/// The id of a new Leaf and the time that it ends in.
std::pair<std::string, std::int64_t> free_leaf_id(const LeafWrite& write, std::string_view name,
                                                  std::int64_t stamp) {
    const auto slug = lower_slug(name, SLUG_LENGTH);
    for (;; ++stamp) {
        auto id = fmt::format("LEAF_{}_{}", slug, stamp);
        if (!graph_store::node_exists(write.driver, {to_word(NodeKind::Leaf), id})) {
            return {std::move(id), stamp};
        }
    }
}

void write_entry(LeafWrite& write, const NewLeaf& entry, const std::string& branch_id) {
    const auto key = text::lower(entry.name);
    const auto shared = write.written.find(key);
    const auto now = write.options.one_time ? write.batch_time : clock::now_ms();
    const auto [id, stamp] = shared != write.written.end() ? std::pair{shared->second, now}
                                                           : free_leaf_id(write, entry.name, now);
    const auto& contributor = write.options.contributor;
    auto created =
        engine::new_leaf_properties(entry.name, entry.description, NEW_LEAF_WEIGHT, stamp);
    created.set("contributor", contributor);
    created.set("attributed_by", contributor);
    graph_store::upsert_node(
        write.driver, to_word(NodeKind::Leaf), id, created,
        {{"name", entry.name}, {"desc_text", entry.description}, {"updated_at", stamp}});
    write.written.emplace(key, id);
    const graph_store::Properties edge{{"weight", LEAF_TO_BRANCH_WEIGHT}, {"created_at", stamp}};
    graph_store::upsert_rel(write.driver, {to_word(NodeKind::Leaf), id}, "FURTHERS",
                            {to_word(NodeKind::Branch), branch_id}, edge, edge);
}

/// Fails with `database::Error` for a graph that cannot be written, and `std::invalid_argument`
/// for a Branch that is not there.
void write_one(LeafWrite& write, const NewLeaf& entry) {
    auto branch_id = entry.branch_id;
    if (!is_branch(write.driver, branch_id)) branch_id = write.options.fallback_branch_id;
    if (!is_branch(write.driver, branch_id)) {
        throw std::invalid_argument(fmt::format("no Branch has the id '{}'", entry.branch_id));
    }
    write_entry(write, entry, branch_id);
}

std::string text_of(const Json& entry, std::string_view key, std::size_t index) {
    const auto given = json::field(entry, key);
    if (given.absent()) return "";
    if (const auto text = given.text()) return text::trim(*text);
    throw HttpError(
        422, fmt::format("Leaf {}: '{}' must be a text. Nothing was written.", index + 1, key));
}

/// Reads every entry before anything is written.
std::vector<NewLeaf> read_entries(const std::vector<Json>& leaves) {
    std::vector<NewLeaf> entries;
    for (std::size_t index = 0; index < leaves.size(); ++index) {
        const auto& leaf = leaves[index];
        if (!leaf.is_object()) {
            throw HttpError(
                422, fmt::format("Leaf {} must be an object. Nothing was written.", index + 1));
        }
        auto name = text_of(leaf, "name", index);
        auto description =
            json::field(leaf, "description").absent() ? name : text_of(leaf, "description", index);
        entries.push_back(
            {std::move(name), std::move(description), text_of(leaf, "branch_id", index)});
    }
    return entries;
}

}  // namespace

LeafTally write_leaves(const graph_store::KuzuDriver& driver, const std::vector<NewLeaf>& entries,
                       const LeafWriteOptions& options) {
    LeafWrite write{driver, options, clock::now_ms(), {}, {}};
    driver.transaction([&] {
        for (const auto& entry : entries) {
            if (entry.name.empty() ||
                (entry.branch_id.empty() && options.fallback_branch_id.empty())) {
                continue;
            }
            const auto lead =
                fmt::format("{}{} → {}: ", options.error_lead, entry.name,
                            text::or_else(entry.branch_id, options.fallback_branch_id));
            if (attempt_aloud(lead, [&] { write_one(write, entry); })) {
                ++write.tally.created;
            } else {
                ++write.tally.errors;
            }
        }
    });
    return write.tally;
}

AddLeavesResponse add_leaves(const AddLeavesRequest& req) {
    const auto editor = GraphEditor::supply(req.session_id).graph();
    const auto entries = read_entries(req.leaves);
    const auto tally = answering_failure([&] {
        return write_leaves(editor.driver, entries, {.contributor = editor.contributor_tag});
    });
    return {.leaves_created = tally.created, .errors = tally.errors};
}

}  // namespace velmora::web
