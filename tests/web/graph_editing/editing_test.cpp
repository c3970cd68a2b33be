/*
 * Edits a graph through the HTTP routes and checks that the tree shows accepted edits and that
 * refused ones leave it as it was. The fixture keeps one graph file for the whole test, while
 * services and sessions on it can come and go. A test fills the file first, then calls start, then
 * sends edits as whichever session is current. Comparing the whole tree before and after is how
 * most of the tests prove that nothing was written.
 */
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/collective/deliberation.hpp"
#include "engine/collective/gate.hpp"
#include "http/url.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "support/lists.hpp"

namespace velmora::web {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// Long enough for /nodes/create, which answers a description such as "Too short" with 422.
constexpr auto DOING = "Running the food bank every Tuesday morning";

std::vector<std::string> column(const Json& entries, std::string_view key) {
    return lists::map(entries,
                      [&](const Json& entry) { return json::field(entry, key).plain_or(); });
}

/// Each link as "id weight".
std::vector<std::string> links(const Json& list) {
    return lists::map(list, [](const Json& link) {
        return json::plain(link.at("id")) + " " + json::plain(link.at("weight"));
    });
}

// A request held as data, so that one table can be sent by several sessions. The body must be a
// JSON object, since send adds the session id to it.
struct Edit {
    const char* method;
    std::string path;
    const char* body = "{}";
};

struct GraphEditing : testing::Test {
    /// Every session is on the same graph, whatever their track.
    std::string join(std::string_view mode, std::string_view tag = "") const {
        return service->open_session(
            {{"velmora_mode", mode}, {"contributor_tag", tag}, {"active_db", file.string()}});
    }

    // Also serves as a restart, as the old service is gone before the new one opens the same file.
    // It must run before post, send or tree, which use the service without checking that there is
    // one.
    void start(std::string_view mode = "individual", std::string_view tag = "") {
        service.reset();
        service.emplace();
        session = join(mode, tag);
    }

    // Takes the body by value because it adds the session id. The status is left for the caller to
    // check.
    kit::HttpReply post(const std::string& path, Json body) const {
        body["session_id"] = session;
        return service->post(path, body);
    }

    kit::HttpReply send(const Edit& edit) const {
        auto body = Json::parse(edit.body);
        body["session_id"] = session;
        // The session id goes into both the query and the body, so an Edit works whatever its
        // method. Its path must therefore bring no query of its own.
        return service->send(edit.method, edit.path + "?session_id=" + session, json::dump(body),
                             {{"Content-Type", "application/json"}});
    }

    Json tree() const { return service->get("/nodes/list?session_id=" + session).ok(); }

    /// Fills the graph and lets go of it, so that the service can open it.
    template <class Fill>
    void prepare(Fill fill) {
        fill(graph_store::get_driver(file));
    }

    const std::filesystem::path file = kit::seeded_graph_file("Ours.db");
    std::optional<kit::Service> service;
    std::string session;
};

void add_anns_nodes(const graph_store::KuzuDriver& graph) {
    // The branch comes first because the leaf is attached to it. Both are marked as Ann's, which
    // is what the ownership test turns on.
    kit::add_branch(graph, "B", "Serve", "BOUGH_CARE", {{"attributed_by", "Ann"}});
    kit::add_leaf(graph, "L", "Cook", "B", {{"attributed_by", "Ann"}});
    kit::add_edge(graph, "L", "FURTHERS", "BOUGH_CARE", {{"weight", 1.25}});
}

// The order matters to the test that has Ann carry out the whole list: the restore follows the
// retirement, the link between L and B is cut while both exist, and the two deletions come last.
const Edit EDITS_OF_A_NODE[] = {
    {"PATCH", "/nodes/L", R"({"name": "X"})"},
    {"PATCH", "/branches/B", R"({"name": "X"})"},
    {"POST", "/explore/project/update", R"({"project_id": "L", "name": "X"})"},
    {"POST", "/explore/subtask/commit", R"({"parent_id": "L", "name": "X"})"},
    {"POST", "/nodes/L/retire", R"({"action": "release"})"},
    {"POST", "/nodes/L/restore"},
    {"POST", "/nodes/L/wire-commit", R"({"basal_connections": ["BOUGH_MASTERY"]})"},
    {"POST", "/nodes/L/hinders-commit", R"({"basal_connections": ["BOUGH_MASTERY"]})"},
    {"POST", "/branches/B/wire-commit", R"({"basal_connections": ["BOUGH_MASTERY"]})"},
    {"DELETE", "/nodes/L/branch/B"},
    {"DELETE", "/branches/B/wire/BOUGH_CARE"},
    {"DELETE", "/nodes/L"},
    {"DELETE", "/branches/B"},
};

TEST_F(GraphEditing, EveryEditShowsInTheTreeAndSurvivesAPowerCut) {
    start();
    const auto id_of = [](const kit::HttpReply& reply) { return json::plain(reply.ok().at("id")); };
    const auto branch = id_of(
        post("/branches/create", {{"name", " 50% a+b "}, {"basal_connections", {"BOUGH_CARE"}}}));
    // The name is chosen to be awkward in an id and in a URL. As the check below shows, it is put
    // in capitals, with ß as SS, é as É and the space as an underscore, while ?, # and / are kept.
    const auto leaf = id_of(post("/nodes/create", {{"name", "Straße? #1/é"},
                                                   {"description", DOING},
                                                   {"basal_connections", {"BOUGH_CARE"}},
                                                   {"branch_connections", {branch}}}));
    const auto other = id_of(post("/nodes/create", {{"name", "a rest"}, {"description", DOING}}));
    EXPECT_THAT(leaf, StartsWith("MAN_STRASSE?_#1_É_"));
    // Unencoded, the ? would begin the query and the / would split the id into two path segments.
    const auto leaf_path = "/nodes/" + http::percent_encode(leaf);
    const auto branch_path = "/branches/" + http::percent_encode(branch);

    // Of the four targets one counts: a leaf cannot hinder itself, nobody does not exist, and the
    // last names nothing.
    EXPECT_EQ(post(leaf_path + "/project-hinders-commit",
                   {{"basal_connections", {leaf, other, "nobody", ""}}})
                  .ok()
                  .at("written"),
              1);
    // The same root is given twice, yet the tree must show one link at 0.5.
    post("/explore/subtask/commit", {{"parent_id", leaf},
                                     {"name", " Shop "},
                                     {"basal_connections", {"ROOT_REASON", "ROOT_REASON"}}})
        .ok();
    // They are sent in this order and add up. The leaf gains a link to BOUGH_MASTERY and then
    // loses the one to BOUGH_CARE it was created with. The weight "0.8" is accepted as text. The
    // last one names an unknown node and is still answered with 200, but no Ghost may appear in
    // the tree.
    const Edit edits[] = {
        {"POST", leaf_path + "/wire-commit",
         R"({"basal_connections": [{"id": "BOUGH_MASTERY", "weight": 3}]})"},
        {"POST", leaf_path + "/hinders-commit",
         R"({"basal_connections": [{"id": "BOUGH_CARE", "weight": "0.8"}]})"},
        {"DELETE", leaf_path + "/wire/BOUGH_CARE"},
        {"PATCH", leaf_path, R"({"name": " Food "})"},
        {"POST", branch_path + "/wire-commit", R"({"basal_connections": ["", "BOUGH_POLITEIA"]})"},
        {"PATCH", branch_path, R"({"description": "Ours"})"},
        {"POST", "/nodes/" + other + "/retire", R"({"action": "complete"})"},
        {"PATCH", "/nodes/nobody", R"({"name": "Ghost"})"},
    };
    for (const auto& edit : edits) EXPECT_EQ(send(edit).status, 200) << edit.path;

    const auto before = tree();
    // Killed with no chance to finish anything, so only what had already reached the disk by the
    // time of each reply can be in the next tree.
    service->process.kill();
    start();
    const auto after = tree();
    EXPECT_EQ(after, before);
    // An assertion that stops the test, because the checks below index into this list.
    ASSERT_THAT(column(after.at("projects"), "name"), ElementsAre("Food", "a rest"));
    const auto& food = after.at("projects").at(0);
    EXPECT_THAT(links(food.at("fens")), ElementsAre("BOUGH_MASTERY 3.0"));
    EXPECT_THAT(links(food.at("hinders")), ElementsAre("BOUGH_CARE 0.8"));
    // No weight was sent for this link: one to a branch gets 0.7, while the link of the subtask
    // below gets 0.5.
    EXPECT_THAT(links(food.at("branches_wired")), ElementsAre(branch + " 0.7"));
    EXPECT_THAT(column(food.at("project_hinders"), "name"), ElementsAre("a rest"));
    EXPECT_THAT(links(food.at("subtasks").at(0).at("fens")), ElementsAre("ROOT_REASON 0.5"));
    // The branch was created with BOUGH_CARE; wiring it again replaced that link, so a single one
    // remains.
    EXPECT_THAT(links(after.at("branches").at(0).at("fens")), ElementsAre("BOUGH_POLITEIA 0.7"));
    EXPECT_THAT(column(after.at("branches").at(0).at("leaves"), "name"), ElementsAre("Food"));
    // The subtask is not counted as a project of its own.
    EXPECT_EQ(send({"GET", "/explore/projects"}).ok().at("projects").size(), 2U);

    send({"POST", "/nodes/" + other + "/restore"}).ok();
    send({"DELETE", leaf_path}).ok();
    send({"DELETE", branch_path}).ok();
    // The completed leaf is active again, and the deleted one is gone from the list.
    EXPECT_THAT(column(tree().at("projects"), "status"), ElementsAre("ACTIVE"));
    EXPECT_THAT(tree().at("branches"), IsEmpty());
}

TEST_F(GraphEditing, ARefusedRequestWritesNothing) {
    prepare(add_anns_nodes);
    start();
    const auto before = tree();
    // Several cases mix good parts with a bad one: a new description beside a blank name, a valid
    // bough before a null weight, a fine stakeholder ahead of a broken one. They show that a
    // request is checked as a whole before its first write. Others probe exactness: the action is
    // case-sensitive, "0.5x" is no number, and a new branch may not have two basal connections.
    const std::pair<int, Edit> cases[] = {
        {400, {"PATCH", "/nodes/L", R"({"name": " ", "description": "new"})"}},
        {400, {"POST", "/nodes/L/retire", R"({"action": "Complete"})"}},
        {404, {"POST", "/explore/subtask/commit", R"({"parent_id": "", "name": "X"})"}},
        {410, {"POST", "/nodes/L/branch-hinders-commit", R"({"basal_connections": ["B"]})"}},
        {422, {"POST", "/nodes/create", R"({"name": "X", "description": "Too short"})"}},
        {422, {"POST", "/nodes/create", R"({"name": "X", "description": "a b c d e f",
            "branch_connections": [{"id": "B", "weight": "nan"}]})"}},
        {422,
         {"POST", "/nodes/L/wire-commit",
          R"({"basal_connections": ["BOUGH_MASTERY", {"id": "BOUGH_CARE", "weight": null}]})"}},
        {422, {"POST", "/branches/B/wire-commit", R"({"basal_connections": ["BOUGH_X"]})"}},
        {422,
         {"POST", "/branches/B/wire-commit",
          R"({"basal_connections": [{"id": "BOUGH_MASTERY", "weight": "0.5x"}]})"}},
        {422, {"POST", "/branches/create", R"({"name": "X", "basal_connections": ["BOUGH_X"]})"}},
        {422,
         {"POST", "/branches/create",
          R"({"name": "X", "basal_connections": ["BOUGH_CARE", "BOUGH_MASTERY"]})"}},
        {422, {"POST", "/seed/commit", R"({"seeding": {"stakeholders": [
            {"id": "A", "projects": [{"name": "Fine"}]}, {"id": "B", "projects": ["text"]}]}})"}},
    };
    for (const auto& [status, edit] : cases) EXPECT_EQ(send(edit).status, status) << edit.body;
    EXPECT_EQ(tree(), before);
}

TEST_F(GraphEditing, AContributorEditsOnlyTheirOwn) {
    prepare(add_anns_nodes);
    start("organization", "Ann");
    const auto anns = session;
    const auto before = tree();

    session = join("organization", "Bob");
    // Ann's leaf is not even listed for Bob, and the loop shows that knowing its id does not help
    // him.
    EXPECT_THAT(tree().at("projects"), IsEmpty());
    for (const auto& edit : EDITS_OF_A_NODE) EXPECT_EQ(send(edit).status, 403) << edit.path;

    session = anns;
    EXPECT_EQ(tree(), before);
    // Made before the list is run, because the list ends by deleting the parent. The DELETE route
    // for nodes takes subtask ids as well.
    const auto subtask =
        post("/explore/subtask/commit", {{"parent_id", "L"}, {"name", "Peel"}}).ok();
    EXPECT_EQ(send({"DELETE", "/nodes/" + json::plain(subtask.at("subtask_id"))}).status, 200);
    for (const auto& edit : EDITS_OF_A_NODE) EXPECT_EQ(send(edit).status, 200) << edit.path;
}

TEST_F(GraphEditing, ALockedGraphRefusesEveryTrack) {
    prepare([](const graph_store::KuzuDriver& graph) {
        namespace collective = engine::collective;
        add_anns_nodes(graph);
        // Replaces the clock while this function runs. The cutoff is set at the faked time plus
        // the shortest notice, so it is accepted as lying ahead, yet has long passed for the
        // service, which finds the graph locked.
        const kit::FakeClock long_ago;
        const auto context = collective::create_deliberation_context(graph, "Move?");
        collective::set_deliberation_cutoff(graph, context,
                                            clock::now_ms() + collective::MIN_NOTICE_MS)
            .or_throw();
    });
    start();
    const auto before = tree().at("projects");
    for (const auto* mode : {"organization", "individual"}) {
        // Ann owns these nodes, so ownership would not stop her; the lock does, on either track.
        session = join(mode, "Ann");
        for (const auto& edit : EDITS_OF_A_NODE) EXPECT_EQ(send(edit).status, 423) << edit.path;
        EXPECT_EQ(post("/nodes/create", {{"name", "X"}, {"description", DOING}}).status, 423);
        EXPECT_EQ(post("/branches/create", {{"name", "X"}}).status, 423);
        EXPECT_EQ(post("/seed/commit", {{"seeding", Json::object()}}).status, 423);
    }
    EXPECT_EQ(tree().at("projects"), before);
}

TEST_F(GraphEditing, ASeededLeafBelongsToWhoeverCommittedIt) {
    start("organization", "Ann");
    // Food Bank and FOOD BANK lead to the same id, so two writes make one leaf holding the links
    // of both. The slash in Food/Bank and the weight "high" are refused project by project, and
    // the rest is still committed.
    const Edit commit{"POST", "/seed/commit", R"({"seeding": {"stakeholders": [{
        "contributor_tag": "Port/A", "name": "The port", "projects": [
            {"name": "Food Bank", "basal_ends": [{"end_id": "BOUGH_CARE", "weight": 1},
                                                 {"end_id": "BOUGH_MASTERY", "rel": "TENSION"}]},
            {"name": "FOOD BANK", "basal_ends": [{"end_id": "ROOT_AGENCY", "rel": "HINDERS"}]},
            {"name": "Food/Bank"},
            {"name": "Dredging", "basal_ends": [{"end_id": "BOUGH_CARE", "weight": "high"}]}]}]}})"};
    const auto committed = send(commit).ok();
    EXPECT_EQ(committed.at("nodes_written"), 2);
    EXPECT_THAT(json::field(committed, "errors").texts(),
                ElementsAre(StartsWith("Food/Bank: "), StartsWith("Dredging: ")));
    const auto leaves = tree().at("projects");
    ASSERT_THAT(column(leaves, "id"), ElementsAre("SEED_PORT/A_FOOD_BANK"));
    // The connection with the rel TENSION appears in neither list. The hindering link came without
    // a weight and gets 0.5.
    EXPECT_THAT(links(leaves.at(0).at("fens")), ElementsAre("BOUGH_CARE 1.0"));
    EXPECT_THAT(links(leaves.at(0).at("hinders")), ElementsAre("ROOT_AGENCY 0.5"));
    // The leaf was seeded under the tag Port/A, but Ann sent the request and may edit it.
    EXPECT_EQ(send({"PATCH", "/nodes/SEED_PORT%2FA_FOOD_BANK"}).status, 200);

    session = join("organization", "Bob");
    // The same stakeholder and project as before, with a new name for the stakeholder. Bob is
    // refused the leaf, and the query below shows that the stored name did not change either.
    const auto takeover = send({"POST", "/seed/commit", R"({"seeding": {"stakeholders": [
        {"id": "Port/A", "name": "Bob's now", "projects": [{"name": "Food Bank"}]}]}})"})
                              .ok();
    EXPECT_THAT(json::field(takeover, "errors").texts(),
                ElementsAre("Food Bank: You can only edit your own commitments."));
    // The file is opened directly next, so the service has to let go of it first.
    service->stop();
    EXPECT_EQ(graph_store::get_driver(file).query_one<std::string>(
                  "MATCH (c:Contributor {id: 'Port/A'}) RETURN c.name"),
              "The port");
}

TEST_F(GraphEditing, SuggestionsShowTheLoadAndWriteNothing) {
    prepare([](const graph_store::KuzuDriver& graph) {
        add_anns_nodes(graph);
        // A negative weight, to see how the load table in the prompt draws it: 1.25 gets five
        // blocks and -2.00 gets none.
        kit::add_edge(graph, "L", "FURTHERS", "ROOT_REASON", {{"weight", -2.0}});
    });
    start();
    const auto before = tree();
    const auto suggested = [&] {
        return links(send({"POST", "/nodes/L/wire-suggest"}).ok().at("basal_connections"));
    };
    EXPECT_THAT(suggested(), ElementsAre("ROOT_AGENCY 0.5"));
    EXPECT_THAT(service->model.last_prompt(),
                HasSubstr("  BOUGH_CARE                   1.25  █████\n"));
    EXPECT_THAT(service->model.last_prompt(),
                HasSubstr("  ROOT_REASON                  -2.00  \n"));

    // The two spellings name one node and must give one suggestion. The single strength, sent as
    // text, becomes its weight.
    service->model.on("MANIFOLD WIRING",
                      R"({"basal_connections": ["BOUGH_CARE", "bough_care"], "strength": "0.8"})");
    EXPECT_THAT(suggested(), ElementsAre("BOUGH_CARE 0.8"));
    EXPECT_EQ(post("/explore/subtask", {{"parent_id", "L"}, {"name", "Peel"}})
                  .ok()
                  .at("candidate")
                  .at("name"),
              "Peel");
    // B exists, but as a branch, and this route looks for projects.
    EXPECT_EQ(send({"POST", "/nodes/B/wire-suggest"}).detail(), "Project not found: B");
    EXPECT_EQ(tree(), before);
}

}  // namespace
}  // namespace velmora::web
