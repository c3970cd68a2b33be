/*
 * An end that one person attributes to another is followed from writing, through the owner's
 * review, to acceptance or contest. A contest also invalidates logged pulses that relied on the
 * end and notifies whoever attributed it. The fixture gives each test its own seeded graph and
 * short helpers in which ana attributes ends to bo. Some tests break the schema on purpose to see
 * what a failed query leaves behind.
 */
#include "engine/groups/attributed_ends.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/groups/notifications.hpp"
#include "engine/manifold/pulse.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"

namespace velmora::engine::groups {
namespace {

using namespace testing;

struct Attributions : Test {
    Result<std::string> attribute(std::string name, std::string bough = "BOUGH_CARE") const {
        return write_attributed_end(graph, {"bo", name, "Daily", bough, "ana"});
    }
    // The result is dereferenced without a check, so this is for graphs where the query is
    // expected to work.
    std::vector<AttributedEnd> to_review() const {
        return *get_attributed_ends_for_contributor(graph, "bo");
    }
    std::vector<std::string> messages(std::string_view tag) const {
        return lists::map(*get_pending_notifications(graph, tag), &PendingNotification::message);
    }

    graph_store::KuzuDriver graph = kit::seeded_graph();
};

TEST_F(Attributions, AnEndIsWrittenOnceAndAwaitsItsOwner) {
    // This end is already attributed but records nobody who did it, which matters for the
    // notification count below.
    kit::add_branch(graph, "B", "Calm", "",
                    {{"category", "bo"}, {"attestation_status", Attestation::Attributed}});
    const auto id = *attribute("Rest");
    EXPECT_THAT(id, MatchesRegex("proj_bo_[0-9a-f]{8}"));
    // Writing the same end again returns the existing id. The query after it finds one wire, so
    // the repeat adds no second edge either.
    EXPECT_EQ(*attribute("Rest"), id);
    EXPECT_THAT(graph.query<std::string>(
                    "MATCH (:Project)-[r:FURTHERS]->(e) WHERE r.weight = 0.5 RETURN e.id"),
                ElementsAre("BOUGH_CARE"));
    EXPECT_THAT(to_review(), ElementsAre(FieldsAre(NodeType::Project, id, "Rest", "Daily", "ana"),
                                         FieldsAre(NodeType::PersonalEnd, "B", "Calm", _, "")));
    // Only the contributor the ends are attributed to gets them for review, not the one who
    // attributed them.
    EXPECT_THAT(*get_attributed_ends_for_contributor(graph, "ana"), IsEmpty());

    EXPECT_TRUE(accept_attributed_end(graph, id));
    EXPECT_TRUE(contest_attributed_end(graph, "B", NodeType::PersonalEnd, "bo"));
    EXPECT_THAT(to_review(), IsEmpty());
    EXPECT_EQ(graph.count("MATCH (n:Notification) RETURN count(n)"), 0) << "nobody attributed it";
}

TEST_F(Attributions, WhatDidNotHappenIsAFailure) {
    // An unknown or empty bough is refused before anything is left in the graph, as the empty
    // review list shows.
    EXPECT_FALSE(attribute("Rest", "BOUGH_NAPS"));
    EXPECT_FALSE(attribute("Rest", ""));
    EXPECT_THAT(to_review(), IsEmpty());
    EXPECT_FALSE(accept_attributed_end(graph, "none"));
    EXPECT_FALSE(contest_attributed_end(graph, "none", NodeType::Project, "bo"));

    const auto id = *attribute("Rest");
    // Without this table the notification cannot be stored, and the contest must report that
    // instead of claiming success.
    graph.execute("DROP TABLE Notification");
    EXPECT_FALSE(contest_attributed_end(graph, id, NodeType::Project, "bo"));
    // With the weight column gone the wire cannot be written, although the Project table itself is
    // intact. The end must then not remain as a node without a wire.
    graph.execute("ALTER TABLE FURTHERS DROP weight");
    EXPECT_FALSE(attribute("Walk"));
    EXPECT_THAT(to_review(), IsEmpty()) << "no Leaf is left unwired";
}

TEST_F(Attributions, AContestIsReportedOncePerVerdictOrOnce) {
    const auto rest = *attribute("Rest");
    const auto walk = *attribute("Walk");
    const auto log = [&](Verdict verdict, std::string maxim, std::vector<std::string> ends) {
        manifold::log_metabolic_pulse(
            graph, {.verdict = verdict, .maxim_text = maxim, .attributed_end_ids = ends});
    };
    log(Verdict::Coexists, text::repeat("é", 81), {rest, walk});
    log(Verdict::Asymmetric, "Curfew", {rest});
    // This id begins with the id of Rest, so matching by substring instead of by whole id would
    // wrongly invalidate the pulse.
    log(Verdict::Coexists, "Unrelated", {rest + "x"});

    // The order matters. Contesting Rest invalidates both pulses that list it, including the one
    // shared with Walk. When Walk is contested no valid pulse is left for it, so its message names
    // no verdict.
    ASSERT_TRUE(contest_attributed_end(graph, rest, NodeType::Project, "bo"));
    ASSERT_TRUE(contest_attributed_end(graph, walk, NodeType::Project, "bo"));
    const std::string contested = "'Rest' (attributed to bo) was contested. Verdict ";
    // The maxim had 81 characters and is quoted with 80, counted as code points because é takes
    // two bytes.
    EXPECT_THAT(messages("ana"),
                UnorderedElementsAre(contested + "'COEXISTS' on maxim '" + text::repeat("é", 80) +
                                         "' is now flagged.",
                                     contested + "'ASYMMETRIC' on maxim 'Curfew' is now flagged.",
                                     "'Walk' (attributed to bo) was contested."));
    EXPECT_THAT(graph.query<std::string>(
                    "MATCH (m:MetabolicPulse) WHERE NOT m.invalidated RETURN m.maxim_text"),
                ElementsAre("Unrelated"));
}

TEST_F(Attributions, OnlyNotificationsThatWereReadAreMarkedSeen) {
    // The variable does not hide the namespace in clock::Seconds below, because a name before ::
    // is looked up among namespaces and types only.
    kit::FakeClock clock;
    notify_group_removal(graph, "bo", "ana");
    // This is the list the reader has seen. The second notice arrives after it was fetched and one
    // second later, so the two have distinct times.
    const auto shown = *get_pending_notifications(graph, "bo");
    clock.advance(clock::Seconds(1));
    notify_group_removal(graph, "bo", "cy", "Absent");
    const std::string later = "You were removed from this group by cy. Reason given: Absent";
    EXPECT_THAT(messages("bo"), ElementsAre("You were removed from this group by ana.", later));
    EXPECT_THAT(messages("Bo"), IsEmpty());

    // Marking goes by the list passed in, not by everything pending for bo; otherwise the later
    // notice would vanish unread.
    mark_notifications_seen(graph, shown);
    EXPECT_THAT(messages("bo"), ElementsAre(later));
}

}  // namespace
}  // namespace velmora::engine::groups
