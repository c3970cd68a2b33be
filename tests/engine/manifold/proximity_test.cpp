/*
 * Texts are compared with ends by meaning, and a new project is wired to the ends nearest to it.
 * The fixture replaces the global embedding model with one that gives every readable text the same
 * vector, so each end's similarity is exactly the number set for it. Ranking, choice of a parent
 * and impact scores are tested on that basis. The interactive weld then suggests wires, takes the
 * person's answers from a scripted terminal and writes the project to the graph.
 */
#include "engine/manifold/proximity.hpp"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/manifold/charitable_weld.hpp"
#include "kit/graph/graph.hpp"
#include "kit/scripted_terminal.hpp"
#include "support/lists.hpp"

namespace velmora::engine::manifold {
namespace {

using testing::DoubleEq;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::Pair;

/// Ends that have the given similarity to any text but "unreadable".
class Nearness : public testing::Test {
protected:
    struct OneMeaning final : embedding::Model {
        embedding::Vector encode(std::string_view text) const override {
            if (text == "unreadable") throw std::runtime_error("out of order");
            return {1.0, 0.0};
        }
    };

    Nearness() {
        // These two cover an end without a vector and one whose vector has no direction; neither
        // can be compared by cosine.
        ends_["ROOT_BEAUTY"].embedding = std::nullopt;
        ends_["ROOT_FREEDOM"].embedding = embedding::Vector{0.0, 0.0};
        for (const auto& [id, similarity] : {std::pair{"BOUGH_CARE", 0.6},
                                             {"ROOT_JUSTICE", 0.6},
                                             {"ROOT_REASON", -0.05},
                                             {"BOUGH_MASTERY", 0.1}}) {
            // The second component makes this a unit vector, so its cosine with {1, 0} is the
            // first component: 0.6 pairs with 0.8.
            ends_[id].embedding =
                embedding::Vector{similarity, std::sqrt(1 - similarity * similarity)};
        }
    }
    // The model is shared by the whole process, so the previous one goes back even after a failed
    // test.
    ~Nearness() override { embedding::exchange_model(before_); }

    // Initialising this member installs the fake model, so it is already in place when the
    // constructor body and the tests run.
    std::shared_ptr<const embedding::Model> before_ =
        embedding::exchange_model(std::make_shared<OneMeaning>());
    ManifoldMap ends_;
};

TEST_F(Nearness, RanksOnlyEndsThatHaveAVectorAndKeepsTheOrderOfEquals) {
    // BOUGH_CARE and ROOT_JUSTICE tie at 0.6 and stay in the order in which they were added.
    EXPECT_THAT(lists::map(get_proximity_ranking("text", ends_, std::nullopt), &Proximity::end_id),
                ElementsAre("BOUGH_CARE", "ROOT_JUSTICE", "BOUGH_MASTERY", "ROOT_REASON"));
    // Ranking lets the error through, unlike the impact calculation, which absorbs it.
    EXPECT_THROW(get_proximity_ranking("unreadable", ends_), std::runtime_error);
}

TEST_F(Nearness, AWeakParentFallsBackToAgency) {
    EXPECT_THAT(find_semantic_parent({1.0, 0.0}, ends_), FieldsAre("BOUGH_CARE", DoubleEq(0.6)));
    // Turned round, the best match is ROOT_REASON at only 0.05. That is too weak to be a parent,
    // but the similarity is still reported.
    EXPECT_THAT(find_semantic_parent({-1.0, 0.0}, ends_), FieldsAre("ROOT_AGENCY", DoubleEq(0.05)));
    // Here every similarity is negative, the best being -0.8, and the reported value is 0.0
    // instead.
    EXPECT_THAT(find_semantic_parent({0.0, -1.0}, ends_), FieldsAre("ROOT_AGENCY", 0.0));
}

TEST_F(Nearness, AStatedForceOverridesMeaning) {
    const auto impact =
        calculate_teleological_impact("ROOT_JUSTICE: 1, ROOT_JUSTICE:-2.8 bough_care: -1", ends_);
    // Similarity is multiplied by 4 and capped at 1: 0.1 gives 0.4, while 0.6 would give 2.4 and
    // becomes 1.0. For ROOT_JUSTICE the stated -2.8 replaces this, uncapped, and prevails over the
    // earlier 1. The lower-case bough_care is not read as an id, so that end keeps its score by
    // meaning.
    EXPECT_THAT(impact.scores.entries(),
                ElementsAre(Pair("ROOT_BEAUTY", 0.0), Pair("ROOT_FREEDOM", 0.0),
                            Pair("BOUGH_CARE", 1.0), Pair("ROOT_JUSTICE", -2.8),
                            Pair("ROOT_REASON", -0.2), Pair("BOUGH_MASTERY", 0.4)));
    // The negative scores add up to 3.0, and 3.0 over six ends is 0.5.
    EXPECT_EQ(impact.total_ie, 0.5);
    EXPECT_EQ(calculate_teleological_impact("unreadable", ends_).total_ie, 1.0);
}

TEST_F(Nearness, TheWeldWritesWhatThePersonChose) {
    struct Case {
        std::vector<std::string> answers;
        std::vector<Connection> written;
        std::string shown;
    };
    // Sorted by id to match the query below, not by similarity as the person sees them.
    const std::vector<Connection> suggested{
        {"BOUGH_CARE", 0.5}, {"BOUGH_MASTERY", 0.5}, {"ROOT_JUSTICE", 0.5}};
    // Empty answers accept the offered name, wires and weights. Weights are asked in order of
    // similarity, and "much" is asked again. In the manual list 6 is BOUGH_MASTERY; naming it
    // twice gives one wire with the later weight. A list that cannot be parsed falls back to the
    // suggestion, whereas 17 parses but matches no end, so nothing is created.
    const std::vector<Case> cases{
        {{"", "", ""}, suggested, "created with ID: PROJ_DUPLEX_REPAIRS"},
        {{"Roof's leak", "a", "y", "much", "0.8", "", "2"},
         {{"BOUGH_CARE", 0.8}, {"BOUGH_MASTERY", 2.0}, {"ROOT_JUSTICE", 0.5}},
         "PROJ_ROOF'S_LEAK"},
        {{"", "M", "0, 6,6", "0.1", "0.9"}, {{"BOUGH_MASTERY", 0.9}}, "Invalid selection: 0"},
        {{"", "m", "1,,2"}, suggested, "[FALLBACK]"},
        {{"", "m", "17"}, {}, "Cannot create orphan node."},
        {{"", "c"}, {}, "[CANCELLED]"},
    };
    const auto graph = kit::seeded_graph();
    for (const auto& [answers, written, shown] : cases) {
        SCOPED_TRACE(shown);
        // A new terminal for each case keeps unused answers and earlier output from leaking into
        // the next.
        kit::ScriptedTerminal terminal;
        for (const auto& answer : answers) terminal.type(answer);
        const auto project = create_project_with_charitable_weld(
            terminal, graph, {"Duplex Repairs", "Home", "Mend it"}, ends_);
        // A project exists exactly when it has at least one wire, both in the returned value and
        // in the graph.
        EXPECT_EQ(project.has_value(), !written.empty());
        EXPECT_EQ(graph.exists("MATCH (p:Project) RETURN p.id"), !written.empty());
        EXPECT_EQ(
            graph.query<Connection>(
                "MATCH (:Project)-[r:FURTHERS]->(b:BasalEnd) RETURN b.id, r.weight ORDER BY b.id"),
            written);
        EXPECT_THAT(terminal.output(), HasSubstr(shown));
        // All cases share one graph, so the project and its wires must go before the next case
        // counts them.
        graph.execute("MATCH (p:Project) DETACH DELETE p");
    }
}

TEST_F(Nearness, AWeldThatCannotBeWrittenIsNotAnnounced) {
    const auto graph = kit::seeded_graph();
    database::remove_database(graph.path());
    // Three empty answers accept everything, so the write is the only step left that can fail.
    kit::ScriptedTerminal terminal{"", "", ""};
    EXPECT_FALSE(create_project_with_charitable_weld(terminal, graph,
                                                     {"Repairs", "Home", "Mend it"}, ends_));
    EXPECT_THAT(terminal.output(), HasSubstr("[CRITICAL ERROR]"));
    // Success may be announced only after the write has worked, or the person would believe in a
    // project that does not exist.
    EXPECT_THAT(terminal.output(), testing::Not(HasSubstr("Connected")));
}

}  // namespace
}  // namespace velmora::engine::manifold
