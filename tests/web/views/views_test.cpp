/*
 * Checks the read-only views of a graph: the tree, the participants, the commitments and the
 * coverage matrix. The Views tests fill one shared graph, start a service over it and compare the
 * replies with what was filled in; the remaining tests call read_tree and org_coverage directly on
 * small graphs of their own. The expected values depend on who recorded an entry (attributed_by),
 * who owns it (contributor) and which Branches and Boughs it hangs from.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http/url.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"
#include "physics/ends.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "web/views/coverage.hpp"
#include "web/views/tree.hpp"

namespace velmora::web::views {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// Each entry of a list as its values, joined by spaces.
std::vector<std::string> flat(const Json& entries) {
    return lists::map(entries, [](const Json& entry) {
        std::vector<std::string> values;
        // The keys are dropped, so the expected strings rely on the order of the fields. A row of
        // the tree such as "L1 Cook B1 branch" is id, name, parent and kind of parent.
        for (const auto& [key, value] : entry.items()) values.push_back(json::plain(value));
        return text::join(values, " ");
    });
}

// Leaves out the Boughs that count zero, to keep expectations short. A test that needs the zeros
// to be present must look at the size of the full object.
Json counts(const Json& tree, std::string_view key) {
    auto nonzero = Json::object();
    for (const auto& [bough, count] : tree.at(key).items()) {
        if (count != 0) nonzero[bough] = count;
    }
    return nonzero;
}

/// Ann and Bob record ends; Cy only owns a Leaf that nobody recorded.
void fill_organisation(const graph_store::KuzuDriver& graph) {
    kit::add_branch(graph, "B1", "Serve", "BOUGH_CARE", {{"attributed_by", "ann"}});
    // The empty name matters twice: the tree shows the id in its place, and coverage does not
    // count this Branch for Bob.
    kit::add_branch(graph, "B2", "", "BOUGH_CARE", {{"attributed_by", "Bob"}});
    kit::add_branch(graph, "B3", "Root-bound", "ROOT_AGENCY", {{"attributed_by", "ann"}});
    const graph_store::Properties anns{{"attributed_by", "ann"}, {"contributor", "ann"}};
    kit::add_leaf(graph, "L1", "Cook", "B1", anns);
    kit::add_edge(graph, "L1", "FURTHERS", "B2");
    // Hangs from a Bough and also from a Branch under that same Bough, and shares its name with
    // L1. The tree must not place it twice under BOUGH_CARE, nor coverage count "Cook" twice.
    kit::add_leaf(graph, "L2", "Cook", "BOUGH_CARE", anns);
    kit::add_edge(graph, "L2", "FURTHERS", "B1");
    kit::add_leaf(graph, "L3", "Read", "BOUGH_UNDERSTANDING",
                  {{"attributed_by", "Bob"}, {"contributor", ""}});
    // Attached straight to a Root, so it appears nowhere in the tree, whereas L5 does because a
    // Branch stands between.
    kit::add_leaf(graph, "L4", "Rooted", "ROOT_AGENCY", anns);
    kit::add_leaf(graph, "L5", "Under a Root", "B3", anns);
    kit::add_leaf(graph, "L6", "Run", "BOUGH_VITALITY",
                  {{"attributed_by", ""}, {"contributor", "cy"}});
}

struct Views : testing::Test {
    Views() {
        // The graph is filled before the service starts, which is why service is an optional that
        // is built here and not as a plain member.
        fill_organisation(graph_store::get_driver(kit::seeded_graph_file("shared.db")));
        service.emplace();
        org = service->open_org_session("ann");
    }

    // The text in more is appended as it stands, so it must begin with "&" and be encoded already.
    Json get(std::string_view route, const std::string& session, std::string_view more = "") {
        return service->get(fmt::format("{}?session_id={}{}", route, session, more)).ok();
    }

    std::optional<kit::Service> service;
    std::string org;
};

TEST_F(Views, TheTreePlacesEachLeafUnderItsBranchesAndTheBoughsThatTheyMiss) {
    const auto tree = get("/tree/data", org);
    EXPECT_THAT(flat(tree.at("branches")),
                UnorderedElementsAre("B1 Serve BOUGH_CARE", "B2 B2 BOUGH_CARE",
                                     "B3 Root-bound ROOT_AGENCY"));
    // L1 has a row for each of its two Branches. L2 has none for BOUGH_CARE, because its Branch B1
    // already stands there.
    EXPECT_THAT(
        flat(tree.at("leaves")),
        UnorderedElementsAre("L1 Cook B1 branch", "L1 Cook B2 branch", "L2 Cook B1 branch",
                             "L5 Under a Root B3 branch", "L3 Read BOUGH_UNDERSTANDING bough",
                             "L6 Run BOUGH_VITALITY bough"));
    // Branches and Leaf rows are added up: BOUGH_CARE has B1 and B2 plus three rows, L1 counting
    // once under each Branch, which makes 5. The count of Leaves alone is 3.
    EXPECT_EQ(json::dump(counts(tree, "bough_counts")),
              R"({"BOUGH_VITALITY": 1, "BOUGH_CARE": 5, "BOUGH_UNDERSTANDING": 1})");
    EXPECT_EQ(json::dump(counts(tree, "bough_leaf_counts")),
              R"({"BOUGH_VITALITY": 1, "BOUGH_CARE": 3, "BOUGH_UNDERSTANDING": 1})");
    // Boughs with nothing under them are still listed, with zero.
    EXPECT_EQ(tree.at("bough_counts").size(), 8);
    EXPECT_EQ(get("/tree/data", org, "&participant="), tree);

    const auto anns = get("/tree/data", org, "&participant=ann");
    EXPECT_THAT(flat(anns.at("branches")),
                UnorderedElementsAre("B1 Serve BOUGH_CARE", "B3 Root-bound ROOT_AGENCY"));
    EXPECT_THAT(flat(anns.at("leaves")),
                UnorderedElementsAre("L1 Cook B1 branch", "L1 Cook B2 branch", "L2 Cook B1 branch",
                                     "L5 Under a Root B3 branch"));
    // B1 and its two Leaf rows make 3. The row of L1 under B2 is listed but adds nothing, as B2 is
    // Bob's and not among these branches.
    EXPECT_EQ(json::dump(counts(anns, "bough_counts")), R"({"BOUGH_CARE": 3})");
}

TEST_F(Views, AGraphByNameIsReadButNeverCreated) {
    EXPECT_EQ(service->get("/tree/data/by-name?name=%20shared%20").ok(), get("/tree/data", org));
    // A path, a name with its extension and a name with a non-ASCII letter all find no graph. The
    // reply then has empty counts, not eight zeros.
    for (const auto* name : {"..%2FUser", "shared.db", "sh%C3%A4red"}) {
        EXPECT_EQ(json::dump(service->get(fmt::format("/tree/data/by-name?name={}", name)).ok()),
                  R"({"branches": [], "leaves": [], "bough_counts": {}, "bough_leaf_counts": {}})")
            << name;
    }
    // Something that exists under the name but cannot be opened as a graph is an error, not an
    // empty tree.
    fs::create_directory(settings::data_directory() / "a-folder.db");
    EXPECT_EQ(service->get("/tree/data/by-name?name=a-folder").status, 500);
    // Stopped first, so that the service can add no more files while the directory is listed.
    service->stop();
    const auto left = lists::map(
        fs::directory_iterator(settings::data_directory()),
        [](const fs::directory_entry& entry) { return entry.path().filename().string(); });
    EXPECT_THAT(left, testing::Not(testing::Contains(testing::HasSubstr("User"))));
    EXPECT_THAT(left, testing::Not(testing::Contains(testing::HasSubstr("sh_"))));
}

TEST_F(Views, ParticipantsAndCommitmentsGoByTheirOwnColumns) {
    // Participants are those who recorded something, so Cy is missing here. Capitals sort before
    // small letters, which puts Bob ahead of ann.
    EXPECT_EQ(json::dump(get("/org/participants", org)), R"({"participants": ["Bob", "ann"]})");

    const auto listing = get("/org/commitments", org);
    EXPECT_EQ(listing.at("contributor_tag"), "ann");
    const auto rows = flat(listing.at("commitments"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "ann Serve Branch BOUGH_CARE Care");
    // Cy is listed as the owner of L6, while L3 is absent because its contributor is empty,
    // although Bob recorded it. The two Leaves may come in either order.
    EXPECT_THAT(rows, UnorderedElementsAre(rows[0], "ann Cook Leaf BOUGH_CARE Care",
                                           "cy Run Leaf BOUGH_VITALITY Vitality"));
}

TEST_F(Views, CoverageCountsDistinctNamesOfEachRecorderUnderEachBough) {
    const auto coverage = get("/org/coverage", org);
    EXPECT_EQ(json::dump(coverage.at("participants")), R"(["Bob", "ann"])");
    const auto& matrix = coverage.at("matrix");
    ASSERT_EQ(matrix.size(), 8);
    EXPECT_EQ(json::dump(matrix[0]),
              R"({"bough_id": "BOUGH_VITALITY", "label": "Vitality", "cells": {"Bob": )"
              R"({"count": 0, "names": []}, "ann": {"count": 0, "names": []}}})");
    // Ann has Serve once and Cook twice under BOUGH_CARE, in L1 and L2, so two distinct names. In
    // the row for Vitality above, L6 counts for nobody, since it has no recorder.
    EXPECT_EQ(json::dump(matrix[4].at("cells")),
              R"({"Bob": {"count": 0, "names": []}, "ann": {"count": 2, "names": ["Serve", )"
              R"("Cook"]}})");
    EXPECT_EQ(matrix[7].at("cells").at("Bob").at("count"), 1);
    // These two participants get no flags; the cases that do get them, further down, have three or
    // more.
    EXPECT_EQ(coverage.at("coverage_flags"), Json::object());
}

TEST_F(Views, OnlyTheOrganisationAndTestTracksHaveParticipants) {
    const auto individual = service->open_session();
    const auto test = service->open_session({{"velmora_mode", "test"}});
    // Each route is tried with three sessions: an individual one is refused, a test one is let in,
    // and an unknown one gets its own message.
    for (const auto* route : {"/org/participants", "/org/commitments", "/org/coverage"}) {
        const auto refused = service->get(fmt::format("{}?session_id={}", route, individual));
        EXPECT_EQ(refused.status, 400) << route;
        EXPECT_EQ(refused.detail(), "Org track only.");
        EXPECT_EQ(service->get(fmt::format("{}?session_id={}", route, test)).status, 200);
        EXPECT_EQ(service->get(fmt::format("{}?session_id=nobody", route)).detail(),
                  "Session not found: nobody");
    }
    EXPECT_EQ(service->get("/tree/data?session_id=nobody").status, 404);
}

/// A graph in which each participant has recorded so many Leaves, each under a Bough of its own
/// turn.
OrgCoverage coverage_of(const std::vector<int>& totals) {
    // Gives each call a new file, so that no graph starts with the Leaves of an earlier case.
    static int graphs = 0;
    const auto graph = kit::seeded_graph(fmt::format("coverage_{}.db", ++graphs));
    for (std::size_t who = 0; who < totals.size(); ++who) {
        const auto tag = fmt::format("p{}", who);
        for (int k = 0; k < totals[who]; ++k) {
            // Coverage counts distinct names under each Bough, so names may repeat across Boughs
            // but not within one. With a total of 10, "Leaf 0" goes to all eight Boughs and "Leaf
            // 1" to the first two, and the cells add up to 10 again.
            kit::add_leaf(graph, fmt::format("{}_{}", tag, k), fmt::format("Leaf {}", k / 8),
                          physics::BOUGH_IDS[k % 8], {{"attributed_by", tag}});
        }
    }
    return org_coverage(graph);
}

TEST(Coverage, FlagsAParticipantFarBelowTheMedian) {
    struct Case {
        std::vector<int> totals;
        const char* median;
        std::vector<double> ratios;
        std::vector<bool> flagged;
    };
    // A ratio is a participant's total over the median: 3 of 10 gives 0.3 and is flagged, 2 of 5
    // gives 0.4 and is not. With four totals the median is the mean of the middle two, (4 + 6) /
    // 2, and is written "5.0", whereas an odd number of totals gives a whole number.
    for (const auto& [totals, median, ratios, flagged] : std::vector<Case>{
             {{10, 10, 3}, "10", {1.0, 1.0, 0.3}, {false, false, true}},
             {{5, 5, 2}, "5", {1.0, 1.0, 0.4}, {false, false, false}},
             {{1, 4, 6, 9}, "5.0", {0.2, 0.8, 1.2, 1.8}, {true, false, false, false}},
         }) {
        const auto coverage = coverage_of(totals);
        ASSERT_EQ(coverage.coverage_flags.size(), totals.size());
        // The last entry is compared as JSON text, which also fixes the names and order of the
        // fields.
        EXPECT_EQ(json::dump(json::encode(coverage.coverage_flags.entries().back().second)),
                  fmt::format(R"({{"value": {}, "median": {}, "ratio": {}, "flagged": {}}})",
                              totals.back(), median, numbers::shortest(ratios.back()),
                              flagged.back() ? "true" : "false"));
        // The flags come in the order of the participants p0, p1 and so on, so a position in the
        // totals matches one here.
        std::size_t k = 0;
        for (const auto& [participant, flag] : coverage.coverage_flags) {
            EXPECT_EQ(flag.value, totals[k]);
            EXPECT_EQ(json::dump(flag.median), median);
            EXPECT_EQ(flag.ratio, ratios[k]);
            EXPECT_EQ(flag.flagged, flagged[k]) << participant;
            ++k;
        }
    }
}

TEST(Tree, ALeafStandsUnderEveryBoughThatItReaches) {
    const auto graph = kit::seeded_graph("boughs.db");
    kit::add_branch(graph, "B1", "Serve", "BOUGH_CARE");
    kit::add_leaf(graph, "L1", "Coach the team", "BOUGH_VITALITY");
    kit::add_edge(graph, "L1", "FURTHERS", "BOUGH_MASTERY");
    kit::add_leaf(graph, "L2", "Cook", "B1");
    // This edge adds no row, because B1 already places L2 under BOUGH_CARE. The edge to
    // BOUGH_AESTHETICS does, as no Branch of L2 is there.
    kit::add_edge(graph, "L2", "FURTHERS", "BOUGH_CARE");
    kit::add_edge(graph, "L2", "FURTHERS", "BOUGH_AESTHETICS");

    const auto tree = json::encode(read_tree(graph));
    EXPECT_THAT(flat(tree.at("leaves")),
                UnorderedElementsAre("L1 Coach the team BOUGH_VITALITY bough",
                                     "L1 Coach the team BOUGH_MASTERY bough", "L2 Cook B1 branch",
                                     "L2 Cook BOUGH_AESTHETICS bough"));
    EXPECT_EQ(
        json::dump(counts(tree, "bough_leaf_counts")),
        R"({"BOUGH_VITALITY": 1, "BOUGH_CARE": 1, "BOUGH_MASTERY": 1, "BOUGH_AESTHETICS": 1})");
}

TEST(Coverage, AGraphThatCannotBeReadIsNoEmptyOne) {
    const auto graph = kit::seeded_graph("unreadable.db");
    kit::add_branch(graph, "B1", "Serve", "BOUGH_CARE", {{"attributed_by", "ann"}});
    // Without this column the queries for a recorder fail. Both views must pass the error on,
    // since an empty result would look like a graph in which nobody recorded anything.
    graph.define("ALTER TABLE Project DROP attributed_by");
    const kit::ConsoleCapture console;
    EXPECT_THROW(org_coverage(graph), database::Error);
    EXPECT_THAT(console.text(), testing::HasSubstr("[org/coverage] leaf-bough query failed: "));
    EXPECT_THROW(read_tree(graph, "ann"), database::Error);
}

}  // namespace
}  // namespace velmora::web::views
