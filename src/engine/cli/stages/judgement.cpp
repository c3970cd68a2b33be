/*
 * Takes a confirmed maxim from test to recorded verdict. One MaximTest travels through the steps,
 * and whether its rights are set separates an organization's rule from a maxim: it decides who
 * commits, which strain is reported and which panels appear. An unrated test takes a short path
 * that explains itself and ends the turn. A rated one is committed if cleared, then shown, given
 * counsel, spoken, added to the transcript and recorded, in that order. The session is reset at
 * the end for an approval or a soft fail, provided the graph took the change.
 */
#include "engine/cli/stages/judgement.hpp"

#include <array>
#include <stdexcept>
#include <tuple>

#include "engine/cli/speech.hpp"
#include "engine/cli/stages/closing.hpp"
#include "engine/cli/stages/verdict_record.hpp"
#include "engine/cli/verdict_panels.hpp"
#include "engine/foundation/verdict_box.hpp"
#include "engine/manifold/pulse.hpp"
#include "engine/orchestrator/holarchy.hpp"
#include "engine/verdict/track_notes.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "vantage/perspective.hpp"

namespace velmora::engine::cli {
namespace {

using orchestrator::MaximTest;

// Pairs a verdict with the words that lead into its finding. Approved has an entry with empty text
// because speak shows a finding only when its verdict is in the table; without the entry an
// approved maxim's finding would be dropped.
struct Sentence {
    Verdict verdict;
    std::string_view text;
};

constexpr std::array<Sentence, 3> SENTENCES{{
    {Verdict::HardVeto,
     "This maxim cannot be universalized — it constitutes a violation of perfect duty.\n\n"},
    {Verdict::SoftFail, "This maxim implicates an imperfect duty violation — its universalization "
                        "creates a contradiction in the will.\n\n"},
    {Verdict::Approved, ""},
}};

MaximTest run_test(const Session& session, const Turn& turn) {
    session.terminal.print("[TIMER]: === BEGINNING MAXIM TEST (Physics) ===");
    session.terminal.print("[DEBUG-S9]: affirmed=True maxim_complete=True");
    session.terminal.print("\n[METABOLISM]: Projecting '{}' into Shadow Space...",
                           turn.extraction.formal_maxim.value_or("Unknown Maxim"));
    // The burden is weighed when the dialogue's settings ask for it and this turn's report is
    // critical. A turn without a report counts as not critical, and testing for its presence first
    // keeps the dereference valid.
    return orchestrator::test_maxim(
        session.driver, session.fen_embeddings, turn.full_context, turn.extraction,
        {.turn = {.track = session.track,
                  .is_audit = session.is_organization(),
                  .weigh_burden = orchestrator::TERMINAL_DIALOGUE.weigh_burden && turn.burden &&
                                  turn.burden->critical},
         .baseline_ie = turn.baseline_ie,
         .proposer_id = session.contributor_tag,
         .error_tag = "[METABOLIC CRITICAL]: ",
         .keeps = orchestrator::TERMINAL_DIALOGUE_KEEPS});
}

// Ends a turn whose test gave no rating. The result of keeping the verdict is discarded, so an
// error it returns does not hold back the reply. A transducer error is explained with the test's
// unassessed text; other outcomes use the voice response the test produced.
void explain_missing_verdict(Session& session, const Turn& turn, const MaximTest& test) {
    std::ignore = orchestrator::keep_verdict(session.driver, test, {});
    const bool failed = test.outcome == orchestrator::TestOutcome::TransducerError;
    if (failed) session.terminal.print("[DECISION]: {}", test.verdict);
    const auto voice = failed ? std::string(test.unassessed_text()) : test.turn.voice_response;
    session.terminal.print(reply_block(voice));
    record_voice(session, turn, voice);
    monitor_entities(session, turn);
}

/// Commits a rule that has cleared; the test itself has done so for a maxim. False when the graph
/// should have changed and could not.
bool commit(const Session& session, const MaximTest& test) {
    if (!test.rights) return test.turn.decision != orchestrator::TurnDecision::CommitFailure;
    session.terminal.print(rights_line(*test.rights));
    // A refused rule was never meant to change the graph, so leaving it untouched counts as
    // success.
    if (is_refusal(test.verdict)) return true;

    const auto committed = orchestrator::commit_cleared_rule(session.driver, session.fen_embeddings,
                                                             test.proposed_end, test.impact_list);
    if (committed) {
        session.terminal.print("[ORG COMMIT]: '{}' integrated after rights clearance.",
                               test.proposed_end);
    } else {
        session.terminal.print("[ORG COMMIT ERROR]: {}", committed.error().message);
    }
    return committed.ok();
}

// Dereferences the score and delta without a check, relying on the rated() test in
// judge_confirmed_maxim. The delta is printed with its sign, so 0.72 and 0.15 appear as "IE=0.72 |
// Δ=+0.15".
void show_telemetry(Terminal& terminal, const MaximTest& test, double seconds) {
    terminal.print("[TIMER]: === {} COMPLETE: {:.2f}s total ===",
                   test.rights ? "RULE TEST" : "MAXIM TEST", seconds);
    if (test.verdict == Verdict::HardVeto) {
        terminal.print("\n[VETO]: Shadow projection failed. Telemetry: IE={:.2f} | Δ={:+.2f}",
                       *test.ie_score, *test.predictive_delta);
        terminal.print("[!] CONFLICT: Perfect Duty violation detected in Systemic Stability.");
    }
    if (settings::current().velmora_debug) {
        terminal.print(ie_dashboard(test.verdict, *test.ie_score, *test.predictive_delta));
    }
}

// A rule reports the freedom of each agent from its rights result, a maxim the pillar strain of
// the graph. The call comes after the commit step, so the strain is that of the graph as the
// commit left it.
manifold::PillarStrain strain_for_pulse(const Session& session, const MaximTest& test) {
    if (test.rights) return manifold::freedom_by_agent(*test.rights);
    return manifold::calculate_pillar_strain(session.driver).value();
}

/// Gives the pulse, which is written with the verdict record.
manifold::Pulse box(const Session& session, const Turn& turn, const MaximTest& test) {
    manifold::Pulse pulse{.ie_score = *test.ie_score,
                          .verdict = test.verdict,
                          .pillar_strain = strain_for_pulse(session, test),
                          .impact_list = test.impact_list};
    session.terminal.print(format_velmora_hud({
        .ie_score = *test.ie_score,
        .delta = *test.predictive_delta,
        .status = test.verdict,
        .strain_info = burden_text(turn.burden),
        .ks_delta = test.rights ? std::optional(test.rights->ks_delta) : std::nullopt,
        .track = session.track,
    }));
    return pulse;
}

void show_panels(const Session& session, const MaximTest& test) {
    if (test.rights && test.verdict != Verdict::Coexists) {
        session.terminal.print(rights_panel(*test.rights));
    }
    // With no contributor there is nobody to compute coherence for. An Unknown label is not shown
    // either.
    if (session.contributor_tag.empty()) return;
    const auto coherence = collective::compute_contributor_coherence(
        test.formal_maxim, session.contributor_tag, session.driver);
    if (coherence.coherence_label != collective::CoherenceLabel::Unknown) {
        session.terminal.print(coherence_panel(coherence));
    }
}

/// The panels and the counsel speak for a rule, so only a maxim's finding is shown.
void speak(const Session& session, const MaximTest& test, std::string_view counsel) {
    const auto* sentence = lists::find(SENTENCES, test.verdict, &Sentence::verdict);
    if (sentence && !test.finding.empty()) {
        session.terminal.print(reply_block(std::string(sentence->text) + test.finding));
    }
    if (!counsel.empty()) session.terminal.print(reply_block(counsel));
    session.terminal.print("\n" + verdict::track_scope_footnote(session.track));
}

/// The analysis stamps the newest record, so without one of this turn's it is only shown.
void show_stakeholders(const Session& session, const MaximTest& test, bool recorded) {
    // value() throws when there are no rights, so this is for rules; deliver_verdict checks before
    // calling.
    const auto& rights = test.rights.value();
    const auto as_borne = [](const physics::Conflict& conflict) {
        return vantage::StakeholderConflict{conflict.contributor, conflict.score};
    };
    const vantage::Perspective perspective{.contributor = session.contributor_tag,
                                           .verdict = test.verdict,
                                           .global_ie = *test.ie_score,
                                           .conflicts = lists::map(rights.conflicts, as_borne),
                                           .ks_delta = rights.ks_delta,
                                           .ks_fractions = rights.ks_fractions};
    vantage::Display display(session.terminal);
    if (recorded) {
        vantage::post_verdict_analysis(session.driver, display, perspective);
    } else {
        vantage::display_perspectival_heat_map(display, perspective);
    }
}

// Needs test.rights to be set. The search is opened on the session's alternative, and the text it
// returns is what the person sees.
void ask_for_alternative(Session& session, const MaximTest& test, std::string_view latent_end) {
    session.dialogue.in_maxim_discovery = false;
    session.terminal.print(reply_block(orchestrator::open_alternative_search(
        session.alternative, test.formal_maxim, *test.rights, latent_end)));
}

// The order matters in two places. The pulse is made first because both the record and the failure
// path below need it, and the record is written before the stakeholder analysis, which stamps the
// newest one.
void deliver_verdict(Session& session, const Turn& turn, const MaximTest& test, int depth) {
    VerdictNotes notes{.depth = depth, .pulse = box(session, turn, test)};
    // An end stored by the dialogue takes precedence; the test's proposed end stands in when the
    // stored one is absent or empty.
    const auto latent_end =
        text::or_else(session.dialogue.stored_data.latent_end.value_or(""), test.proposed_end);
    const auto counsel =
        orchestrator::counsel_on(session.driver, session.fen_embeddings, test,
                                 {.latent_end = latent_end, .user_input = turn.user_input});
    if (!counsel) {
        // The turn ends without a record to justify the verdict, but the verdict is kept.
        std::ignore = orchestrator::keep_verdict(session.driver, test, {.pulse = notes.pulse});
        // By now the HUD has been shown, but no panel, transcript line or record of this verdict
        // exists.
        throw std::runtime_error(counsel.error().message);
    }
    notes.counsel = *counsel;
    show_panels(session, test);
    speak(session, test, notes.counsel);

    // A maxim's finding is preferred, and counsel stands in when there is none. If both are empty,
    // record_voice prints and records its fallback question.
    record_voice(session, turn, text::or_else(test.finding, notes.counsel));
    session.context_buffer.push_back(
        verdict::determination_line(test.verdict, test.formal_maxim, session.track));
    const bool recorded = write_verdict_record(session, turn, test, notes);

    if (test.rights) show_stakeholders(session, test, recorded);
    if (test.needs_alternative()) ask_for_alternative(session, test, latent_end);
    monitor_entities(session, turn);
}

}  // namespace

Flow judge_confirmed_maxim(Session& session, Turn& turn) {
    if (!turn.maxim_complete) return Flow::Continue;
    // First, so that not even a failure below leaves the maxim to be tested and committed again.
    const int depth = session.dialogue.depth;
    session.dialogue.return_to_phase_two();

    // Covers the test and the commit; counsel and the panels come after the reading.
    const clock::Stopwatch stopwatch;
    const auto test = run_test(session, turn);
    if (!test.rated()) {
        explain_missing_verdict(session, turn, test);
        return Flow::EndTurn;
    }
    const bool intact = commit(session, test);
    show_telemetry(session.terminal, test, stopwatch.seconds());
    deliver_verdict(session, turn, test, depth);

    // A hard veto leaves the session as it is, and so does an approval whose commit failed, since
    // "integrated" would then be untrue. The reset waits until the verdict is delivered because
    // that step still reads the dialogue's stored data.
    if (intact && (is_approval(test.verdict) || test.verdict == Verdict::SoftFail)) {
        session.terminal.print("\n[SYSTEM]: Maxim integrated. Manifold ready for next inquiry.");
        session.reset_after_verdict();
    }
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
