/*
 * Serves the read-only views of a graph: the tree, and for an organisation its participants,
 * commitments and coverage. Most handlers read the graph of the caller's session, and the
 * organisation's three pass through `org_graph` first, so another track is refused before anything
 * is read. One tree route instead finds its graph by a file name in the data directory. The
 * readings run inside `answering_failure`, and the records they fill are the responses.
 */
#include "web/views/routes.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/foundation/end_labels.hpp"
#include "graph_store/attribution.hpp"
#include "physics/ends.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/sessions.hpp"
#include "web/views/commitment_walk.hpp"
#include "web/views/coverage.hpp"
#include "web/views/tree.hpp"

namespace velmora::web::views {
namespace {

namespace fs = std::filesystem;

struct TreeQuery {
    std::string session_id;
    std::optional<std::string> participant;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(TreeQuery, session_id, participant)

TreeRecord tree_data(const http::Query<TreeQuery>& req, const SessionGraph& graph) {
    // An empty participant counts as none given. The copy must outlive the reading, which gets
    // only a view of it.
    const auto participant = req.participant.value_or("");
    return answering_failure([&] {
        return read_tree(graph.driver, participant.empty()
                                           ? std::nullopt
                                           : std::optional<std::string_view>(participant));
    });
}

/// Only the organisation's and the test track's own words: any other is an individual session.
const KuzuDriver& org_graph(const SessionGraph& graph) {
    const auto mode = graph.session->velmora_mode();
    if (mode != engine::Track::Organization && mode != engine::Track::Test)
        throw HttpError(400, "Org track only.");
    return graph.driver;
}

struct Participants {
    std::vector<std::string> participants;
};
VELMORA_RECORD(Participants, participants)

Participants org_participants(const SessionQuery&, const SessionGraph& graph) {
    const auto& driver = org_graph(graph);
    return answering_failure([&] {
        // The set merges both readings, so someone who recorded Branches and Leaves appears once,
        // and it also gives the list its sorted order.
        std::set<std::string> tags;
        for (auto& tag : graph_store::branch_recorders(driver)) tags.insert(std::move(tag));
        for (auto& tag : graph_store::leaf_recorders(driver)) tags.insert(std::move(tag));
        return Participants{{tags.begin(), tags.end()}};
    });
}

struct Commitment {
    std::string stakeholder;
    std::string name;
    std::string type;
    std::string bough_id;
    std::string bough_label;
};
VELMORA_RECORD(Commitment, stakeholder, name, type, bough_id, bough_label)

struct Commitments {
    std::vector<Commitment> commitments;
    std::string contributor_tag;
};
VELMORA_RECORD(Commitments, commitments, contributor_tag)

constexpr WalkWording COMMITMENTS_WALK{
    .tag = "[org/commitments]",
    .labels = {"Branch", "Leaf", "Leaf"},
    .leaf_owner = graph_store::LeafOwner::Contributor,
};

/// One row for each name of a stakeholder's Branches, and of their Leaves, under each Bough.
std::vector<Commitment> commitment_rows(const KuzuDriver& driver) {
    std::vector<Commitment> rows;
    // Owner, type, name and Bough together make a row distinct. A Leaf that reaches a Bough
    // directly and through a Branch gives one row, while a Branch and a Leaf of the same name give
    // two.
    std::set<std::tuple<std::string, std::string, std::string, std::string>> seen;
    walk_commitments(driver, COMMITMENTS_WALK, [&](const auto& row, CommitmentKind kind) {
        // Without an owner or a name there is nothing to list, and ends other than Boughs have no
        // place in this table.
        if (row.owner.empty() || row.name.empty() || !physics::is_bough(row.end_id)) return;
        const std::string type = kind == CommitmentKind::Branch ? "Branch" : "Leaf";
        // `emplace` reports false for a combination already met, so the first meeting decides
        // where the row stands in the walk's order.
        if (!seen.emplace(row.owner, type, row.name, row.end_id).second) return;
        rows.push_back({row.owner, row.name, type, row.end_id,
                        engine::end_label(row.end_id, engine::LabelStyle::Pillar)});
    });
    return rows;
}

Commitments org_commitments(const SessionQuery&, const SessionGraph& graph) {
    const auto& driver = org_graph(graph);
    // The tag is that of the asking session and does not filter the rows, which cover all
    // stakeholders.
    return {answering_failure([&] { return commitment_rows(driver); }),
            graph.session->contributor_tag};
}

OrgCoverage org_coverage_view(const SessionQuery&, const SessionGraph& graph) {
    const auto& driver = org_graph(graph);
    return answering_failure([&] { return org_coverage(driver); });
}

struct NamedGraph {
    std::string name;

    static constexpr std::array REQUIRED{"name"};
};
VELMORA_RECORD(NamedGraph, name)

/// Keeps ASCII letters, digits, "_" and "-", so that the name is of a file directly in the data
/// directory.
std::string graph_file_name(std::string_view name) {
    // The ending is added after the filter, which does not keep a dot: " team-1 " becomes
    // "team-1.db".
    return text::ascii_name(text::trim(name), "_-") + ".db";
}

TreeRecord tree_data_by_name(const http::Query<NamedGraph>& req) {
    // Joining an absolute path would replace the data directory, so the name must go through
    // `graph_file_name` first.
    const auto path = settings::data_directory() / graph_file_name(req.name);
    // A folder there is no graph, but it is not nothing either: opening it fails.
    if (!files::occupied(path)) return {};
    const auto driver = answering_failure([&] { return get_existing_driver(path); });
    // The file may be gone between the check above and the opening, so a missing driver also gives
    // an empty tree.
    if (!driver) return {};
    return answering_failure([&] { return read_tree(*driver); });
}

}  // namespace

void add_routes(http::Router& router) {
    router.get("/tree/data", tree_data);
    router.get("/org/participants", org_participants);
    router.get("/org/commitments", org_commitments);
    router.get("/org/coverage", org_coverage_view);
    router.get("/tree/data/by-name", tree_data_by_name);
}

}  // namespace velmora::web::views
