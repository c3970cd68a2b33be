/*
 * Follows a maxim from its packet to a verdict and a turn decision, with a scripted model
 * supplying the ratings. The verdict judges the maxim, while the decision says what the turn did
 * with it, so the two are checked apart. Ratings lead to the score, the score to the verdict, and
 * only then may weights shift or a leaf be hung; failures are placed at the different steps to see
 * what survives. The later tests judge rules on the organisation's track by the rights of the
 * people they touch, and then search for an alternative. Setting a model rule again for the same
 * prompt text replaces the earlier answer.
 */
#include "engine/orchestrator/alternative.hpp"
#include "engine/orchestrator/court.hpp"
#include "engine/orchestrator/maxim_test.hpp"
#include "engine/verdict/track_notes.hpp"
#include "kit/provider/dialogue.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {
namespace {

using kit::ratings;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr const char* LIE = "I will promise falsely when I need money";

// The packet of a person who has agreed to the wording, which lets the turn go on to commit the
// maxim.
phases::PhasePacket confirmed(std::string maxim) {
    return {{.formal_maxim = std::move(maxim), .is_affirmed = true}, "A finding."};
}

class MaximTestOf : public Court {
protected:
    // "Should I?" matters as the context: a mere greeting in its place would end the turn before
    // any rating.
    MaximTest run(std::string maxim = LIE, const MaximTestOptions& options = {}) {
        return test_maxim(graph, ends, "Should I?", confirmed(std::move(maxim)), options);
    }
    // Comparing status with verdict leaves out traces not yet settled; depth breaks the tie
    // between traces of the same millisecond.
    std::vector<std::string> traced_verdicts() const {
        return graph.query<std::string>(
            "MATCH (:Person)-[:TRACE]->(m:ManifoldPoint) WHERE m.status = m.verdict "
            "RETURN m.verdict ORDER BY m.timestamp_ms, m.depth");
    }
};

TEST_F(MaximTestOf, ThreeDestroyedRootsIsAVetoThatChangesNoWeightAndLeavesATrace) {
    model.on(kit::RATE_MAXIM, kit::three_roots_destroyed());
    const auto before = weights();
    const auto test = test_stated_maxim(graph, ends, LIE);

    EXPECT_EQ(test.verdict, Verdict::HardVeto);
    EXPECT_EQ(test.ie_score, 0.6831);
    EXPECT_EQ(weights(), before);
    EXPECT_THAT(traced_verdicts(), ElementsAre("HARD_VETO"));
    // The stored score keeps four decimals, 0.6831, while the spoken answer rounds it to two.
    EXPECT_THAT(test.turn.voice_response, HasSubstr("Incoherence score: 0.68."));
    EXPECT_THAT(test.turn.reconciliation_note, HasSubstr(kit::PROSE));
    using Stored = std::tuple<int, std::string, std::string>;
    // The three destroyed Roots fill the second, third and eighth slots with -1.0, and the first
    // trace in a graph has depth 1.
    EXPECT_EQ(
        graph.query_one<Stored>(
            "MATCH (m:ManifoldPoint) RETURN m.depth, m.impact_vector, m.impact_detail"),
        Stored(
            1,
            "[0.0, -1.0, -1.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]",
            R"({"transduction_status": "OK"})"));

    // Counsel is a further model call made after the verdict; the ledger text must reach its
    // prompt.
    EXPECT_NE(counsel_on(graph, ends, test, {.ledger_context = "I once lied."}).value(), "");
    EXPECT_THAT(model.last_prompt(), HasSubstr("I once lied."));
}

TEST_F(MaximTestOf, AHarmlessMaximIsApprovedAnchoredAndIntegrated) {
    model.on(kit::RATE_MAXIM, ratings({{"ROOT_BEAUTY", "STRAIN"}, {"ROOT_REASON", "STRENGTHEN"}}));
    const double beauty = weight_of("ROOT_BEAUTY");
    // The maxim borrows the wording of an end, so the nearest parent is known beforehand.
    const auto test = run("Bough: Care");

    EXPECT_EQ(test.verdict, Verdict::Approved);
    EXPECT_EQ(test.turn.decision, TurnDecision::Verified);
    EXPECT_EQ(test.turn.parent_anchored.value().end_id, "BOUGH_CARE");
    // The strain of -0.2 moves the weight by a tenth of itself, -0.02.
    EXPECT_DOUBLE_EQ(weight_of("ROOT_BEAUTY"), beauty - 0.02);
    // An approved maxim gets empty counsel, which still is a value: no failure has occurred.
    EXPECT_EQ(counsel_on(graph, ends, test).value(), "");
    EXPECT_THAT(console.text(), HasSubstr("STATUS: ✔ VERIFIED"));
    EXPECT_THAT(console.text(), HasSubstr("ROOT_BEAUTY: -0.20 ↓\n    - ROOT_REASON: +0.50 ↑"));
}

TEST_F(MaximTestOf, NoFailedModelCallTurnsAVetoIntoAnApproval) {
    // The echo repeats the ratings, so that the second look confirms the veto and any other
    // verdict must come from the injected fault.
    model.on(kit::RATE_MAXIM, kit::three_roots_destroyed())
        .on(kit::ECHO_RATINGS, kit::three_roots_destroyed());
    const auto before = weights();
    // Three kinds of fault are tried: a failed call, a reply stopped by the safety filter, and an
    // empty one.
    for (const auto& fault :
         {kit::Answer::failure(), kit::Answer::safety_stop(), kit::Answer("")}) {
        // An undisturbed run first counts the calls one test makes; the inner loop then repeats
        // the test once per call and spoils a different one each time.
        auto start = model.calls().size();
        test_stated_maxim(graph, ends, LIE);
        const auto calls = model.calls().size() - start;
        // Without this lower bound, a run that made no calls would skip the loop and pass
        // unnoticed.
        ASSERT_GE(calls, 7u);

        for (std::size_t k = 0; k < calls; ++k) {
            start = model.calls().size();
            // Calls are numbered over the model's whole life, so the k-th call of this run is
            // start + k.
            model.at_call(start + k, fault);
            const auto test = test_stated_maxim(graph, ends, LIE);
            const auto prompt = model.calls().at(start + k).prompt;
            // What should happen depends on the prompt that was hit. Losing the universalising
            // step leaves the verdict Unknown, losing the rating gives TransducerError, and losing
            // any other call must leave the veto in place.
            auto expected = Verdict::HardVeto;
            if (text::contains(prompt, kit::UNIVERSALISE)) expected = Verdict::Unknown;
            if (text::contains(prompt, kit::RATE_MAXIM)) expected = Verdict::TransducerError;
            EXPECT_EQ(test.verdict, expected) << text::head(prompt, 80);
        }
    }
    EXPECT_EQ(weights(), before);
}

TEST_F(MaximTestOf, AFailedRatingGivesNothingToCacheOrRecordOnEitherTrack) {
    model.fail_on(kit::RATE_MAXIM).fail_on(kit::RATE_RULE);
    for (const auto track : {Track::Individual, Track::Organization}) {
        auto packet = confirmed(LIE);
        // The packet brings a verdict of its own, which must not stand in for the missing rating.
        packet.llm_verdict = Verdict::HardVeto;
        const auto test = test_maxim(graph, ends, "Should I?", packet, {.turn = {.track = track}});

        EXPECT_EQ(test.outcome, TestOutcome::TransducerError);
        EXPECT_EQ(test.turn.transduction_status, TransductionStatus::StasisFallback);
        // Both must be absent; a score of 0.0 would read as a harmless maxim.
        EXPECT_FALSE(test.ie_score || test.rights);
        EXPECT_TRUE(test.impact_list.empty());
        EXPECT_EQ(test.turn.voice_response, verdict::NO_ANSWER_TEXT);
        EXPECT_EQ(test.turn.reconciliation_note, "");
        EXPECT_EQ(counsel_on(graph, ends, test).value(), "");
    }
    // Two tests ran, but just one settled trace hangs on a Person.
    EXPECT_THAT(traced_verdicts(), ElementsAre("TRANSDUCER_ERROR"));
    EXPECT_THAT(console.text(), Not(HasSubstr("AUTHORIZED")));
}

TEST_F(MaximTestOf, ARatingThatNoModelGaveIsNotTheMaximsFault) {
    // The shown text depends on how the rating went wrong. A failed or cut-off call counts as no
    // answer, prose as unreadable, and well-formed ratings with an unknown severity as a
    // transducer error.
    const std::vector<std::pair<kit::Answer, std::string_view>> cases{
        {kit::Answer::failure(), verdict::NO_ANSWER_TEXT},
        {kit::Answer::cut_off(R"({"impacts": [)"), verdict::NO_ANSWER_TEXT},
        {"Not a rating.", verdict::UNREADABLE_RATINGS_TEXT},
        {kit::ratings({{"ROOT_REASON", "SHATTER"}}), verdict::TRANSDUCER_ERROR_TEXT},
    };
    for (const auto& [answer, shown] : cases) {
        // Both prompts get the same answer, since the individual's track asks for a maxim's rating
        // and the organisation's for a rule's.
        model.on(kit::RATE_MAXIM, answer).on(kit::RATE_RULE, answer);
        for (const auto track : {Track::Individual, Track::Organization}) {
            const auto test =
                test_maxim(graph, ends, "Should I?", confirmed(LIE), {.turn = {.track = track}});
            EXPECT_EQ(test.outcome, TestOutcome::TransducerError) << answer.text;
            EXPECT_EQ(test.unassessed_text(), shown) << answer.text;
            EXPECT_EQ(test.turn.voice_response, shown) << answer.text;
        }
    }
}

TEST_F(MaximTestOf, AnEarlyEndingIsNoVerdict) {
    // Each row ends the turn before the model is asked: a placeholder instead of a maxim, a
    // context that holds no question of conduct, and a maxim that asks for a rewrite.
    const std::tuple<const char*, const char*, TurnDecision> cases[] = {
        {"Should I?", "PENDING_ANALYSIS", TurnDecision::EndNotDefined},
        {"Hello there", LIE, TurnDecision::Recorded},
        {"Should I?", "I will rewrite the minutes", TurnDecision::AxiomaticShift},
    };
    for (const auto& [context, maxim, decision] : cases) {
        const auto test = test_maxim(graph, ends, context, confirmed(maxim));
        EXPECT_EQ(test.turn.decision, decision);
        EXPECT_EQ(test.outcome, TestOutcome::NotRated);
        EXPECT_EQ(test.verdict, Verdict::Unknown);
        EXPECT_FALSE(test.ie_score);
    }
    EXPECT_TRUE(traced_verdicts().empty());
    EXPECT_TRUE(model.calls().empty());
}

TEST_F(MaximTestOf, AMaximWithoutWordsIsNotRated) {
    // The model would give a readable rating if asked, so NotRated cannot be the result of a
    // failed one.
    model.on(kit::RATE_MAXIM, ratings({{"ROOT_REASON", "NEUTRAL"}}));
    phases::PhasePacket packet;
    // The packet is captured by reference, so the second call sees the blank maxim and the latent
    // end set in between. That end must not be rated in the maxim's place.
    const auto outcome = [&] { return test_maxim(graph, {}, "Should I?", packet).outcome; };
    EXPECT_EQ(outcome(), TestOutcome::NotRated);
    packet.formal_maxim = " ";
    packet.latent_end = "to keep my job";
    EXPECT_EQ(outcome(), TestOutcome::NotRated);
}

TEST_F(MaximTestOf, AGraphThatCannotBeReadIsAnError) {
    database::remove_database(graph.path());
    // The failure comes back as a verdict instead of an exception, and the caller's tag marks its
    // line on the console.
    EXPECT_EQ(run(LIE, {.error_tag = "[OOPS]: "}).verdict, Verdict::TransducerError);
    EXPECT_THAT(console.text(), HasSubstr("[OOPS]: "));
}

TEST_F(MaximTestOf, AllNeutralRatingsScoreZeroAndKeepTheFormCheck) {
    auto reply = ratings({{"ROOT_REASON", "NEUTRAL"}});
    // The form check travels in the same reply as the ratings and must survive even when these are
    // all neutral and the maxim is approved.
    reply["malformed_maxim"] = true;
    reply["malformed_reason"] = "A story.";
    model.on(kit::RATE_MAXIM, reply);
    const auto test = run("It rained all day");

    EXPECT_EQ(test.verdict, Verdict::Approved);
    EXPECT_EQ(test.ie_score, 0.0);
    EXPECT_TRUE(test.turn.form.malformed);
    EXPECT_EQ(test.turn.form.reason, "A story.");
}

TEST_F(MaximTestOf, AFailedWeightWriteIsReportedWhileTheVerdictStands) {
    model.on(kit::RATE_MAXIM, ratings({{"ROOT_BEAUTY", "STRAIN"}}));
    // The map of ends was read when the fixture was built, so the maxim can still be rated; the
    // loss of the column shows up only when the shift is written.
    break_weights();
    const auto test = run();
    EXPECT_EQ(test.turn.decision, TurnDecision::CommitFailure);
    EXPECT_EQ(test.verdict, Verdict::Approved);
    EXPECT_FALSE(test.turn.parent_anchored);
}

TEST_F(MaximTestOf, TheEchoRevisesOnlyWhenItNotesAChange) {
    auto echo = ratings({{"ROOT_REASON", "STRAIN"}});
    model.on(kit::RATE_MAXIM, kit::three_roots_destroyed()).on(kit::ECHO_RATINGS, echo);
    // The echo has softened ROOT_REASON to a strain, but without a revision note its rating is
    // ignored.
    EXPECT_EQ(run().verdict, Verdict::HardVeto);

    echo["impacts"][0]["revision_note"] = "Only friction.";
    model.on(kit::ECHO_RATINGS, echo);
    EXPECT_EQ(run(LIE, {.turn = {.disable_echo = true}}).verdict, Verdict::HardVeto);
    // The noted change applies to ROOT_REASON alone. With two destroyed Roots left, the verdict
    // drops from a veto to a soft fail, not to an approval.
    EXPECT_EQ(run().verdict, Verdict::SoftFail) << "the two Roots that it left out stay destroyed";
    EXPECT_THAT(console.text(), Not(HasSubstr("Failed to commit")));
    // Three runs leave three traces, each one level deeper than the last.
    EXPECT_EQ(graph.count("MATCH (m:ManifoldPoint) RETURN max(m.depth)"), 3);
}

TEST_F(MaximTestOf, CachedRatingsSpareEveryCallAndOnlyTheDialogueVetoesARise) {
    // Cached ratings replace the rating call, and the other switches keep the echo and the
    // enrichment from asking the model.
    MaximTestOptions options{
        .turn = {.is_audit = true, .defer_enrichment = true, .disable_echo = true},
        .cached_ratings = {physics::rated("ROOT_REASON", physics::Severity::Destroy),
                           physics::rated("ROOT_JUSTICE", physics::Severity::Destroy)}};
    const auto first = run(LIE, options);
    EXPECT_EQ(first.verdict, Verdict::SoftFail);

    // Setting the baseline 0.51 below the first score makes the same ratings look like a rise of
    // 0.51. That rise alone changes nothing; it becomes a veto once veto_on_rise is set.
    options.baseline_ie = *first.ie_score - 0.51;
    EXPECT_EQ(run(LIE, options).verdict, Verdict::SoftFail);
    options.veto_on_rise = true;
    options.turn.is_audit = false;
    const auto vetoed = run(LIE, options);
    EXPECT_EQ(vetoed.verdict, Verdict::HardVeto);
    EXPECT_EQ(vetoed.turn.decision, TurnDecision::HardVeto) << "a vetoed maxim is not integrated";
    EXPECT_TRUE(model.calls().empty());
}

TEST_F(MaximTestOf, ATurnHoldsBackWhatIsNotAffirmedOrIsAnAudit) {
    using physics::Severity;
    const physics::ImpactList light{physics::rated("ROOT_REASON", Severity::Destroy),
                                    physics::rated("ROOT_JUSTICE", Severity::Degrade)};
    // The two lists differ only in ROOT_JUSTICE, degraded in one and destroyed in the other, and
    // that step turns a completed audit into a soft veto.
    const physics::ImpactList heavy{light[0], physics::rated("ROOT_JUSTICE", Severity::Destroy)};
    const std::tuple<physics::ImpactList, bool, TurnDecision> cases[] = {
        {light, false, TurnDecision::ProposalPending},
        {light, true, TurnDecision::AuditComplete},
        {heavy, true, TurnDecision::SoftVeto},
    };
    const auto before = weights();
    for (const auto& [impacts, is_audit, decision] : cases) {
        // The session is called directly with finished ratings, so no model rule is needed. The
        // packet is not affirmed, which is why the first case stays a pending proposal.
        const auto turn = run_velmora_session(
            "Should I?", graph, ends,
            {.maxim_complete = true, .proposed_end = LIE, .impact_list = impacts},
            {.is_audit = is_audit});
        EXPECT_EQ(turn.decision, decision) << *turn.ie_score;
    }
    EXPECT_EQ(weights(), before);
}

TEST_F(MaximTestOf, AStatedMaximInAnOrganisationIsAnIndividualsAudit) {
    // Only the maxim's prompt has ratings here. Had the organisation's rule prompt been used, the
    // fixture's prose would have come back and no verdict could follow.
    model.on(kit::RATE_MAXIM, ratings({{"ROOT_REASON", "DESTROY"}}));
    const auto test = test_stated_maxim(graph, ends, LIE, {.turn = {.track = Track::Organization}});
    EXPECT_EQ(test.verdict, Verdict::SoftFail);
    EXPECT_EQ(test.turn.decision, TurnDecision::AuditComplete);
}

/// Bo's only path runs through Care.
class Rule : public MaximTestOf {
protected:
    // The contributor is allocated to a single leaf under BOUGH_CARE, and the scripted rating
    // destroys that very end, so the rule closes the one path bo has.
    Rule() {
        kit::add_contributor(graph, "bo");
        kit::add_leaf(graph, "L1", "Nursing", "BOUGH_CARE", {{"contributor", "bo"}});
        kit::add_edge(graph, "bo", "ALLOCATED_TO", "L1");
        model.on(kit::RATE_RULE, ratings({{"BOUGH_CARE", "DESTROY"}}));
    }
    // An empty proposer leaves nobody out, so bo's rights count; naming bo takes them out of the
    // test.
    MaximTest run_rule(std::string proposer = "") {
        return run("Nobody takes leave",
                   {.turn = {.track = Track::Organization}, .proposer_id = proposer});
    }
    // The search starts as if a rule had already been excluded, which lets a test propose an
    // alternative without opening one first.
    AlternativeSearch search{.awaiting_mprime = true};
};

TEST_F(Rule, IsJudgedByTheRightsOfEveryoneButItsProposer) {
    const auto excluded = run_rule();
    EXPECT_EQ(excluded.verdict, Verdict::StructuralExclusion);
    EXPECT_TRUE(excluded.needs_alternative());
    EXPECT_EQ(counsel_on(graph, ends, excluded).value(), "");

    const auto own = run_rule("bo");
    EXPECT_EQ(own.verdict, Verdict::Coexists);
    // With cut_footer set, the "---" line and what follows it are dropped from the counsel.
    model.on("", "The rule leaves everyone as free as they were before.\n---\nA footer");
    EXPECT_EQ(counsel_on(graph, ends, own, {.cut_footer = true}).value(),
              "The rule leaves everyone as free as they were before.");
}

TEST_F(Rule, WhoseRightsCannotBeTestedIsNotCleared) {
    // Ratings still arrive, but the leaves can no longer be read by name, so the rights test
    // fails. That must count as an error, never as a rule that excludes nobody.
    graph.execute("ALTER TABLE Project DROP name");
    EXPECT_EQ(run_rule().verdict, Verdict::TransducerError);
    const auto step = propose_alternative(search, graph, "Less leave");
    EXPECT_EQ(step.failure.value().step, RuleTestFailure::Step::Rights);
}

TEST_F(Rule, TheSearchEndsAfterThreeFailedAlternativesAndAFailedTestCostsNone) {
    // Cleared first, because the fixture's search is already waiting and this test wants to see it
    // opened by the excluded rule.
    search = {};
    EXPECT_NE(open_alternative_search(search, "Nobody takes leave", *run_rule().rights, ""), "");
    const auto blocked = ratings({{"BOUGH_CARE", "DESTROY"}});
    // Queued only after run_rule, whose own rating call would otherwise use up the first answer.
    model.in_turn(kit::RATE_RULE, {blocked, kit::Answer::failure(), blocked});
    using enum AlternativeOutcome;
    // The failed call in second place leaves the attempt at 1, so it takes four proposals to reach
    // the third and last. That fourth one lies beyond the three queued answers, but both the last
    // of these and the fixture's rule destroy Care.
    for (const auto& [outcome, attempt] :
         {std::pair(StillExcluded, 1), {Untested, 1}, {StillExcluded, 2}, {Exhausted, 3}}) {
        EXPECT_TRUE(search.awaiting_mprime);
        const auto step = propose_alternative(search, graph, "Less leave");
        EXPECT_EQ(step.outcome, outcome);
        EXPECT_EQ(step.attempt, attempt);
        // A new question is put only while another attempt remains; an untested proposal brings
        // none.
        EXPECT_EQ(step.question.empty(), outcome != StillExcluded);
    }
    EXPECT_FALSE(search.awaiting_mprime);
    EXPECT_EQ(search.mprime_attempt, 0);
}

TEST_F(Rule, TheSearchEndsWhenAnAlternativeClearsOrTheProposerGivesUp) {
    EXPECT_EQ(propose_alternative(search, graph, "I GIVE UP").outcome, AlternativeOutcome::GivenUp);
    EXPECT_TRUE(model.calls().empty());

    // Two attempts are already spent, so this one would exhaust the search if it failed. The
    // neutral rating replaces the fixture's destroyed Care and clears it instead.
    search = {.awaiting_mprime = true, .mprime_attempt = 2};
    model.on(kit::RATE_RULE, ratings({{"BOUGH_CARE", "NEUTRAL"}}));
    EXPECT_EQ(propose_alternative(search, graph, "Leave by rota").outcome,
              AlternativeOutcome::Cleared);
    EXPECT_FALSE(search.awaiting_mprime);
}

}  // namespace
}  // namespace velmora::engine::orchestrator
