/*
 * Builds small graphs and checks the reports, panels and model prompts made from them. Panels go
 * through `rendered`, which also proves that colour changes nothing but escape codes. The expected
 * text is compared literally, so spacing, order and rounding are part of what is tested. Brief and
 * intake tests read `asked`, the prompts sent to the model, instead of a panel.
 */
#include <sstream>

#include "support/regex.hpp"
#include "vantage/briefs.hpp"
#include "vantage/ends_report.hpp"
#include "vantage/maxim_registry.hpp"
#include "vantage/perspective.hpp"
#include "vantage/tension_report.hpp"
#include "vantage/workplace.hpp"

namespace velmora::vantage {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

using Reports = Workplace;

/// The plain rendering, once it is known to be the coloured one less its codes.
std::string rendered(const std::function<void(Display&)>& show) {
    const auto render = [&](Colour colour) {
        std::ostringstream stream;
        Display display(stream, colour);
        show(display);
        return stream.str();
    };
    // `show` runs twice, once per colour setting, so whatever it writes to the graph must give the
    // same result when repeated.
    const auto plain = render(Colour::Off);
    const auto coloured = render(Colour::On);
    // Were the two equal, colour would be missing and the next comparison would prove nothing.
    EXPECT_NE(plain, coloured);
    EXPECT_EQ(plain, Regex(R"(\x1b\[\d+m)").replace(coloured, ""));
    return plain;
}

TEST(Bar, RoundsHalvesToEvenAndSurvivesAnyShare) {
    // 0.25 of ten cells is 2.5, which rounds to 2; 0.35 gives 3.5, which rounds to 4.
    EXPECT_EQ(bar(0.25, 10), "██░░░░░░░░");
    EXPECT_EQ(bar(0.35, 10), "████░░░░░░");
    EXPECT_THAT(bar(-0.5, 12), Not(HasSubstr("█")));
    // The share must be limited before it becomes a repeat count, or a huge one would ask for a
    // huge string.
    EXPECT_LT(bar(-1e300, 12).size(), 10'000U);
}

TEST_F(Reports, TheOrganisationPanelShowsFreedomAndStampsTheNewestPoint) {
    add_maxim("earlier", "Old", "COEXISTS");
    add_maxim("", "New", "ASYMMETRIC");
    // Fractions outside 0 to 1 are shown as 0% and 100%. The agents are listed from least to most
    // freedom, and the underscore in A_B becomes a blank.
    const Perspective perspective{.contributor = "nurses",
                                  .verdict = physics::Verdict::Asymmetric,
                                  .ks_delta = 0.123456,
                                  .ks_fractions = {{"D", 1.2}, {"A_B", 0.9}, {"E", -0.1}}};
    const auto panel = rendered([&](Display& display) {
        // The distance is rounded to four places for the return value, the panel and the stored
        // point alike.
        EXPECT_EQ(post_verdict_analysis(graph, display, perspective), 0.1235);
    });
    EXPECT_THAT(panel, HasSubstr(R"(  Verdict:   Asymmetric Burden
  KS distance (δ): 0.1235

  Freedom retained per agent:
    E                       ░░░░░░░░░░  0.0%
    A B                     █████████░  90.0%
    D                       ██████████  100.0%
)"));
    const auto registry = get_maxim_registry(graph).value();
    // The newest point comes first. It had no contributor and takes the perspective's, while the
    // older point keeps its own.
    EXPECT_EQ(registry.at(0).contributor, "nurses");
    EXPECT_EQ(registry.at(0).perspectival_ie, 0.1235);
    EXPECT_EQ(registry.at(1).contributor, "earlier");
}

TEST_F(Reports, TheIndividualPanelRanksThoseWhoseMeanScoreIsACollision) {
    // Scores are averaged per agent: A has (-0.8 - 0.4) / 2 = -0.6, and C has (0.5 - 0.2) / 2 =
    // 0.15, which is no collision. D is negative but too close to zero to be listed.
    const Perspective perspective{
        .verdict = physics::Verdict::Pending,
        .global_ie = 0.5,
        .conflicts = {
            {"B", -0.2}, {"A", -0.8}, {"A", -0.4}, {"C", 0.5}, {"C", -0.2}, {"D", -0.001}}};
    const auto panel = rendered([&](Display& display) {
        EXPECT_EQ(display_perspectival_heat_map(display, perspective), 0.46);
    });
    // Bars are scaled to the highest tension: B's 0.2 of 0.6 fills 3.3 cells, drawn as 3.
    EXPECT_THAT(panel, HasSubstr(R"(heat map:
    A                       ██████████  0.6000  ← highest tension
    B                       ███░░░░░░░  0.2000
─)"));
}

TEST_F(Reports, EndsAreGroupedByTierAndSortedByWeight) {
    add_dispute();
    // The description has 56 code points; the report keeps 55 and an ellipsis, so the cut falls
    // between the two accented letters.
    kit::add_leaf(graph, "worry", "Worry", "",
                  {{"concern", true}, {"desc_text", std::string(54, 'x') + "éé"}});
    // An end whose edge has no weight is still listed, as 0.00 and therefore last in its group.
    kit::add_edge(graph, "worry", "FURTHERS", "BOUGH_CARE", {{"weight", std::nullopt}});
    kit::add_edge(graph, "rota", "FURTHERS", "BOUGH_CARE", {{"weight", 0.5}});

    const auto report = get_ends_report(graph).value();
    EXPECT_EQ(report.total_nodes, 5U);
    // The filter leaves the nurses' two ends out of the five in the graph.
    EXPECT_EQ(get_ends_report(graph, "nurses")->total_nodes, 2U);
    EXPECT_THAT(rendered([&](Display& display) { display_ends_report(display, report, true); }),
                HasSubstr(R"(  ▲ PILLARS

    Care  (3 nodes)
      [nurses] Rest breaks  w=1.00
      [managers] Lean rota  w=0.50
      Worry ◆  w=0.00  )" +
                          std::string(54, 'x') + R"(é…

  ▽ FOUNDATIONS

    Root Agency  (1 node)
)"));
}

TEST_F(Reports, TensionsAddUpInBothDirectionsAndOnlyBetweenGroups) {
    const auto panel = [&] {
        return rendered([&](Display& display) {
            display_tension_report(display, get_tension_report(graph).value());
        });
    };
    EXPECT_THAT(panel(), HasSubstr("No cross-stakeholder tensions detected."));

    add_dispute();
    // Both ends belong to the nurses, so this edge adds nothing, although its weight is the
    // largest here.
    kit::add_edge(graph, "strike", "HINDERS", "rest", {{"weight", 0.9}});
    // A missing weight counts as zero, yet the edge is still active and its target's pillar is
    // still listed.
    kit::add_edge(graph, "budget", "HINDERS", "strike", {{"weight", std::nullopt}});
    // The two directions between the groups add up to 0.8 + 0.3 + 0 = 1.1. Stress belongs to the
    // pillar of the suppressed end and is scaled to the largest: 0.3 of 0.8 is 4.5 of 12 cells,
    // rounded to the even 4.
    EXPECT_THAT(panel(), HasSubstr(R"(  HINDERS edges active: 3
  Total graph tension:  1.1000

  Stakeholder collision pairs:
    managers ↔ nurses                           ████████████  1.1000

  Pillar stress (suppressed ends):
    ▲ Care                          ████████████  0.8000
    ▽ Root Agency                   ████░░░░░░░░  0.3000
    ▽ Root Justice                  ░░░░░░░░░░░░  0.0000

  Highest-tension conflict pairs (top 3):
    [1] Lean rota (managers)
        ↳ suppresses Rest breaks (nurses)
           via Care  score=0.8000
)"));
}

TEST_F(Reports, TheRegistryHasAPersonalAndAnOrganisationLayout) {
    add_maxim("nurses", "Rest is owed", "HARD_VETO");
    add_maxim("managers", "Spend less", "COEXISTS");
    const auto panel = [&](const std::optional<std::string>& contributor) {
        // A failed read throws here, so it cannot be mistaken for an empty registry.
        return rendered(
            [&](Display& display) { display_registry(graph, display, contributor).or_throw(); });
    };
    // Without a contributor the entries of both groups appear, newest first, with the raw verdict
    // and no proposer.
    EXPECT_THAT(panel(std::nullopt),
                AllOf(HasSubstr("PERSONAL HISTORY"), Not(HasSubstr("Proposer")),
                      HasSubstr("[01] Spend less\n       Verdict: COEXISTS ")));
    // Naming a contributor filters the entries and puts the verdict into words.
    EXPECT_THAT(panel("nurses"),
                AllOf(HasSubstr("DOCTRINE OF RIGHT [nurses]"), HasSubstr("Contrary to Right"),
                      HasSubstr("Proposer: nurses"), Not(HasSubstr("Spend less"))));
    EXPECT_THAT(panel("porters"), HasSubstr("═\n  No maxims recorded yet.\n═"));
}

TEST_F(Reports, TheRegistryShowsNoScoreForATestThatHasNone) {
    add_maxim("", "Promise falsely", "TRANSDUCER_ERROR");
    // Its timestamp makes this the newest point, so the analysis below stamps this one and leaves
    // the failed test without a score.
    graph_store::upsert_node(graph, "ManifoldPoint", "SCORED",
                             {{"maxim", "Keep faith"},
                              {"status", "SOFT_FAIL"},
                              {"verdict", "SOFT_FAIL"},
                              {"ie_score", 0.25},
                              {"timestamp_ms", 100}});
    // A perspective of no distance at all is a score all the same.
    std::ostringstream shown;
    Display display(shown, Colour::Off);
    post_verdict_analysis(graph, display, {.verdict = physics::Verdict::SoftFail, .ks_delta = 0.0});
    const auto panel =
        rendered([&](Display& display) { display_registry(graph, display, {}).or_throw(); });
    // The leading blank matters: it keeps the pattern from matching "Persp.IE: 0.0000", a real
    // score, while still catching a zero invented for the failed test.
    EXPECT_THAT(panel,
                AllOf(HasSubstr("IE: 0.2500  Persp.IE: 0.0000"), Not(HasSubstr(" IE: 0.0000"))));
    EXPECT_EQ(Regex("Persp").find_all(panel).size(), 1U) << panel;
    EXPECT_EQ(get_maxim_registry(graph).value().at(1).perspectival_ie, std::nullopt);
}

TEST_F(Reports, AnUnreadGraphDoesNotPassForAnEmptyOne) {
    // With the file gone, each reader must return an error, since an empty report would look like
    // a graph without disputes.
    database::remove_database(graph.path());
    EXPECT_THAT(get_ends_report(graph).error().message, HasSubstr("[ENDS QUERY ERROR]: "));
    EXPECT_FALSE(get_tension_report(graph));
    EXPECT_FALSE(get_maxim_registry(graph));
    EXPECT_THROW(generate_party_brief(graph, model, "nurses"), std::runtime_error);
    EXPECT_THROW(generate_intake_report(graph, model, {}), std::runtime_error);
    // The graph is read before the model is asked, so a failed read costs no request.
    EXPECT_TRUE(asked.empty());
}

TEST_F(Reports, BriefsNameThingsAndCarryNoScores) {
    add_dispute();
    add_maxim("nurses", "Rest is owed", "SOFT_FAIL");
    add_maxim("managers", "Spend less", "APPROVED");
    // This brief drops "Root" from the foundations' names, unlike the mediation brief below. In a
    // conflict the hindering end comes first, and the other party's end carries its owner's name.
    EXPECT_EQ(build_raw_brief(graph, "nurses"), R"(CONTRIBUTOR: nurses

Total declared commitments: 2 across 2 domains.

Active commitments by domain:
  Care: Rest breaks
  Justice: Strike

Recent positions tested:
  — “Rest is owed” (contested)

Active structural tensions:
  — managers’s Lean rota conflicts with Rest breaks (Care)
  — Strike conflicts with managers’s Budget (Agency))");

    // Ann has no ends in this graph. With false as the last argument the brief covers the whole
    // graph instead, and so counts the four ends of both groups.
    generate_party_brief(graph, model, "Ann", false);
    EXPECT_THAT(asked.back(),
                AllOf(HasSubstr("commitments: 4"), HasSubstr("“Spend less” (accepted)")));

    // Common ground is a pillar that both parties further. The tension domain is taken from the
    // edges between them, so it can name a pillar they do not share.
    EXPECT_EQ(get_mediation_graph_brief(graph, "nurses", "managers"),
              R"(GRAPH CONTEXT (read-only — active ends and tension domain):

nurses’s active ends by pillar:
  Care: Rest breaks
  Root Justice: Strike

managers’s active ends by pillar:
  Care: Lean rota
  Root Agency: Budget

Shared pillars (potential common ground): Care

Active tension domain: Care, Root Agency)");
}

TEST_F(Reports, TheIntakeBoundsTheCaseSummaryWhateverTheLimit) {
    // A token stands for four code points, so a limit of 1 keeps four letters. The largest limit
    // must not overflow when multiplied, and zero or less keeps nothing.
    const std::pair<std::int64_t, std::string> cases[]{
        {1, "éééé"}, {0, ""}, {-1, ""}, {INT64_MAX, "éééééé"}, {INT64_MIN, ""}};
    for (const auto& [limit, kept] : cases) {
        generate_intake_report(graph, model, {.case_summary = "éééééé", .token_limit = limit});
        EXPECT_THAT(asked.back(),
                    EndsWith("graph.\nCASE SUMMARY PROVIDED BY PARTIES:\n" + kept + "\n"));
    }
}

}  // namespace
}  // namespace velmora::vantage
