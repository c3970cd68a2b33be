/*
 * Follows a deliberation context in the graph from its creation to its closing. Options are linked
 * with a verdict, a cutoff is announced with enough notice, the gate locks once it has passed, and
 * the first successful assessment lifts the lock. A fake clock moves the time, so notice and
 * cutoff can be tested to the millisecond. Operations on unknown contexts and unusable ratings
 * must leave the graph as it was.
 */
#include "engine/collective/deliberation.hpp"

#include <atomic>
#include <limits>
#include <thread>

#include <gmock/gmock.h>

#include "engine/collective/gate.hpp"
#include "engine/collective/org_assessment.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::collective {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::EndsWith;
using testing::Field;
using testing::HasSubstr;

constexpr auto START = kit::FakeClock::START_MS;
// Mixes what a rating may contain: a lower-case severity, a root beside the boughs and an entry
// that is no object. Just the impact on BOUGH_CARE is counted.
constexpr auto DESTROYS_CARE = R"({"impacts": [{"id": "BOUGH_CARE", "severity": "destroy"},
                                               {"id": "ROOT_JUSTICE", "severity": "STRAIN"}, "x"]})";

class Deliberation : public testing::Test {
protected:
    Deliberation() {
        kit::add_leaf(graph, "L1", "School run", "BOUGH_CARE", {{"contributor", "bo"}});
    }

    Result<AssessedOrgOption> assess(const kit::Answer& rating) {
        model.on("Rate the collective Bough-level impact", rating);
        return assess_org_option_impact(graph, {"Bo’s rota", "", "ada", context});
    }
    // Announces the earliest cutoff allowed, 72 hours ahead, and moves the clock one hour past it.
    void pass_the_cutoff() {
        set_deliberation_cutoff(graph, context, START + MIN_NOTICE_MS).or_throw();
        clock.advance(73h);
    }
    ContextSummary summary() const { return *get_deliberation_context_state(graph, context); }

    // Members are built in this order: the clock must be in place before the graph is seeded, and
    // the graph must exist before the context is created in it.
    kit::FakeClock clock;
    kit::ScriptedProvider model;
    const graph_store::KuzuDriver graph = kit::seeded_graph("shared.db");
    const std::string context = create_deliberation_context(graph, "Which rota?");
};

TEST_F(Deliberation, GoesFromOpenToClosed) {
    graph_store::upsert_node(graph, "ManifoldPoint", "MP", {{"verdict", "HARD_VETO"}});
    EXPECT_TRUE(link_option_to_context(graph, context, "MP", "VETOED"));
    // A vetoed option alone leaves the context open; the first permitted one clears it in part.
    EXPECT_EQ(summary().state, ContextState::Open);
    EXPECT_TRUE(link_option_to_context(graph, context, "MP", "permitted"));
    EXPECT_EQ(summary().state, ContextState::PartiallyCleared);
    // The verdict returned is the one stored on the point, HARD_VETO, and not the status given to
    // the link.
    EXPECT_THAT(get_permitted_options(graph, context),
                ElementsAre(Field(&PermittedOption::verdict, "HARD_VETO")));

    pass_the_cutoff();
    const auto decision = *close_deliberation_context(graph, context, "Weekly");
    EXPECT_EQ(json::encode(summary()), json::encode(ContextSummary{context, ContextState::Closed,
                                                                   "Which rota?", 1, 1, decision}));
    EXPECT_FALSE(get_active_locked_context(graph));
}

TEST_F(Deliberation, NothingIsWrittenForWhatDoesNotExist) {
    graph_store::upsert_node(graph, "ManifoldPoint", "MP", {{"verdict", "COEXISTS"}});
    EXPECT_FALSE(link_option_to_context(graph, context, "MP", "maybe"));
    EXPECT_FALSE(link_option_to_context(graph, context, "X", "PERMITTED"));
    EXPECT_FALSE(link_option_to_context(graph, "X", "MP", "PERMITTED"));
    EXPECT_EQ(summary().state, ContextState::Open);
    EXPECT_EQ(close_deliberation_context(graph, "X", "Weekly").error().message,
              "No such DeliberationContext: X");
    EXPECT_FALSE(set_deliberation_cutoff(graph, "X", START + MIN_NOTICE_MS));
    EXPECT_EQ(get_deliberation_context_state(graph, "X").error().message, "Context X not found");

    model.on("", DESTROYS_CARE);
    // The assessment itself succeeds without a context but stores nothing: the single point
    // counted below is the one made at the start of this test.
    EXPECT_TRUE(assess_org_option_impact(graph, {"Rota", "", "ada", "X"}));
    EXPECT_EQ(graph.count("MATCH (mp:ManifoldPoint) RETURN count(*)"), 1);
    EXPECT_EQ(graph.count("MATCH (d:Decision) RETURN count(*)"), 0);
}

TEST_F(Deliberation, NoticeRunsFromTheFirstAcceptedCutoff) {
    const std::pair<std::int64_t, std::string> too_soon[] = {
        {START + MIN_NOTICE_MS - 1, "3 day(s) after announcement — got 71h notice."},
        {START - 1, "got -1h notice."},
        {std::numeric_limits<std::int64_t>::min(), "got -2562048271726h notice."},
    };
    for (const auto& [cutoff, message] : too_soon) {
        EXPECT_THAT(set_deliberation_cutoff(graph, context, cutoff).error().message,
                    EndsWith(message));
    }
    clock.advance(1s);
    // A second has passed, so the same cutoff is now one second short of the required notice.
    EXPECT_FALSE(set_deliberation_cutoff(graph, context, START + MIN_NOTICE_MS));
    EXPECT_TRUE(set_deliberation_cutoff(graph, context, START + 2 * MIN_NOTICE_MS));
    clock.advance(48h);
    // Just 24 hours lie ahead, but 72 have passed since the first accepted cutoff was announced,
    // and the notice counts from there.
    EXPECT_TRUE(set_deliberation_cutoff(graph, context, START + 1000 + MIN_NOTICE_MS));
}

TEST_F(Deliberation, TheGateLocksAfterTheCutoffAndRevealsOnce) {
    set_deliberation_cutoff(graph, context, START + MIN_NOTICE_MS).or_throw();
    clock.advance(72h);
    // At the very moment of the cutoff the gate is still open; it locks afterwards.
    EXPECT_FALSE(get_active_locked_context(graph));
    EXPECT_FALSE(reveal_deliberation_context(graph, context));
    clock.advance(1s);
    EXPECT_EQ(get_active_locked_context(graph).value().id, context);

    std::atomic<int> reveals = 0;
    std::vector<std::jthread> threads(8);
    for (auto& thread : threads) {
        thread = std::jthread([&] { reveals += reveal_deliberation_context(graph, context); });
    }
    // Destroying a jthread joins it, so the count is final before it is read.
    threads.clear();
    EXPECT_EQ(reveals, 1);
    EXPECT_FALSE(get_active_locked_context(graph));
}

TEST_F(Deliberation, AnAssessmentRevealsLateEditsAndRecordsItsOptionOnce) {
    pass_the_cutoff();
    // The context was created and its cutoff announced at START, so an edit stamped exactly then
    // is not late, while one a millisecond later is.
    for (const auto& [name, time] : {std::pair{"Early", START}, {"Late", START + 1}}) {
        kit::add_branch(graph, name, name, "", {{"attributed_by", "bo"}});
        kit::add_edge(graph, name, "FURTHERS", "BOUGH_CARE", {{"created_at", time}});
    }
    // Both edits are bo's, so asking about ada finds none.
    EXPECT_TRUE(flag_recent_edits(graph, context, {"ada"}).empty());

    const auto harmless = *assess(R"({"impacts": []})");
    // The prompt gets a straight apostrophe, while the stored maxim below keeps the typographic
    // one.
    EXPECT_THAT(model.last_prompt(), HasSubstr("OPTION: “Bo's rota”\nDESCRIPTION: (no additional"));
    EXPECT_TRUE(harmless.revealed);
    EXPECT_THAT(harmless.recent_edits.at("bo"), ElementsAre(Field(&RecentEdit::name, "Late")));
    EXPECT_THAT(get_permitted_options(graph, context),
                ElementsAre(Field(&PermittedOption::maxim, "Bo’s rota")));

    const auto harmful = *assess(DESTROYS_CARE);
    EXPECT_FALSE(harmful.revealed);
    EXPECT_THAT(harmful.affected_agents, ElementsAre("bo"));
    EXPECT_EQ(harmful.impact_list.size(), 1);
    // The same option was permitted a moment ago. The new verdict replaces the old one, so it is
    // counted once, as vetoed.
    EXPECT_EQ(summary().permitted_count, 0);
    EXPECT_EQ(summary().vetoed_count, 1);
}

TEST_F(Deliberation, AFailedRatingNeitherRevealsNorPermits) {
    pass_the_cutoff();
    // An empty list of impacts would be a valid, harmless rating. These lack the list, use an
    // unknown severity or id, break off or never arrive, and must not be mistaken for it.
    for (const kit::Answer& rating :
         {kit::Answer::failure(),
          {"Harmless."},
          {"{}"},
          {"[]"},
          {R"({"impacts": [{"id": "BOUGH_CARE", "severity": "DESTROYED"}]})"},
          {R"({"impacts": [{"id": "Care", "severity": "DESTROY"}]})"},
          {R"({"impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}, {"id)"}}) {
        EXPECT_FALSE(assess(rating)) << rating.text;
    }
    // The lock holds, since just a successful assessment may reveal the context.
    EXPECT_TRUE(get_active_locked_context(graph));
    EXPECT_EQ(summary().permitted_count, 0);
}

TEST_F(Deliberation, AVetoThatCannotBeRecordedIsNotAnnounced) {
    ASSERT_TRUE(assess(R"({"impacts": []})"));
    graph.define("ALTER TABLE CONSIDERS DROP verdict");
    // The capture starts after the first assessment, so its output cannot be confused with that of
    // the failing one.
    const kit::ConsoleCapture console;
    EXPECT_THROW((void)assess(DESTROYS_CARE), database::Error);
    EXPECT_THAT(console.text(), Not(HasSubstr("updated to")));
}

}  // namespace
}  // namespace velmora::engine::collective
