/*
 * Tests one stated maxim and then leads the person through follow-ups in a fixed order. The test
 * result is made once and passed down unchanged, and a result without a rating ends the turn
 * before any step that reads its score. The explanation, counsel and audit add commentary and
 * leave the verdict alone. Only the re-examination can put another in its place, and the verdict
 * it returns shapes the closing invitation and the dialogue that may follow.
 */
#include "engine/cli/commands/virtue_test.hpp"

#include <array>

#include "engine/cli/prompts.hpp"
#include "engine/cli/speech.hpp"
#include "engine/cli/verdict_panels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/verdict_box.hpp"
#include "engine/orchestrator/holarchy.hpp"
#include "engine/orchestrator/maxim_test.hpp"
#include "engine/verdict/correction.hpp"
#include "engine/verdict/track_notes.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"

namespace velmora::engine::cli {
namespace {

using orchestrator::MaximTest;
using orchestrator::TestOutcome;

// The texts for one verdict: the description is filled into model prompts, the invitation is shown
// to the person.
struct Wording {
    Verdict verdict;
    std::string_view description;
    std::string_view invitation;
};

// A verdict without a row here makes `wording_for` throw, so a new verdict that a rated test can
// give needs its own row.
constexpr std::array<Wording, 3> WORDINGS{{
    {Verdict::HardVeto,
     "cannot be universalized — it destroys the very conditions that make the action possible",
     "The principle of action that you tested cannot be universalized. Would you like to discuss "
     "how we might attain your ultimate ends by other means?"},
    {Verdict::SoftFail,
     "creates serious tension under universalization but is not categorically self-defeating",
     "This principle creates tension but is not categorically prohibited. Would you like to "
     "discuss whether it applies in your particular case?"},
    {Verdict::Approved,
     "survives universalization — it does not undermine the conditions it depends on",
     "This principle passes universalization. Would you like to commit it through a full session?"},
}};

// The reference points into the static table and stays valid after the call.
const Wording& wording_for(Verdict verdict) {
    if (const auto* wording = lists::find(WORDINGS, verdict, &Wording::verdict)) return *wording;
    throw std::runtime_error(fmt::format("the test gave no verdict but {}", verdict));
}

// Called only when the test is unrated, so it reads texts and never the score.
void explain_missing_verdict(Terminal& terminal, const MaximTest& test) {
    if (test.outcome == TestOutcome::Incomplete) {
        terminal.print("\n[CI FAILURE]: {}", test.finding);
    } else if (test.outcome == TestOutcome::NotRated) {
        terminal.print(reply_block(test.turn.voice_response));
    } else {
        terminal.print("[DECISION]: {}\n{}", test.verdict, test.unassessed_text());
    }
}

// Needs a rated test, since it reads the score without checking it. The same number fills both the
// score and the delta of the display.
void show_result(Terminal& terminal, const MaximTest& test, double seconds) {
    const double ie = *test.ie_score;
    terminal.print(format_velmora_hud({.ie_score = ie, .delta = ie, .status = test.verdict}));
    terminal.print(completion_heading(seconds, test.verdict));
    terminal.print("[I_E SCORE]: {:.3f}\n{}\n", ie, rule());
}

// Fills either prompt with the same facts, so explanation and audit argue from one set of figures.
// The score is given to three decimals, as `show_result` prints it. The result is empty when the
// model gives no text, and the callers then skip their output.
std::optional<std::string> ask_about(const MaximTest& test, std::string_view prompt,
                                     CallOptions options) {
    // `options` is a copy, so setting the call type here covers both callers and changes nothing
    // of theirs.
    options.call_type = CallType::Counsel;
    return ask_text(fill(prompt,
                         {
                             {"maxim", test.formal_maxim},
                             {"verdict", test.verdict},
                             {"ie", numbers::fixed(*test.ie_score, 3)},
                             {"limit", numbers::shortest(physics::IE_VETO_LIMIT)},
                             {"description", wording_for(test.verdict).description},
                             {"finding", test.finding},
                         }),
                    options);
}

void explain(Terminal& terminal, const MaximTest& test) {
    terminal.print("[ROUTING]: Post-verdict explanation...");
    const auto explanation =
        ask_about(test, prompts::explain_verdict,
                  {.max_tokens = 800, .temperature = 0.4, .thinking = Thinking::Low});
    // Without an answer nothing more is printed and the next follow-up still runs.
    if (explanation) terminal.print("\n{}\n", *explanation);
}

// Tells a failure from an empty counsel: the first is reported, the second passes in silence.
void give_counsel(const Session& session, const MaximTest& test) {
    const auto counsel = orchestrator::counsel_on(session.driver, session.fen_embeddings, test);
    if (!counsel) {
        session.terminal.print("[UPAYA ERROR]: {}", counsel.error().message);
    } else if (!counsel->empty()) {
        session.terminal.print(reply_block(*counsel) + "\n");
    }
}

// The proviso is printed with the commentary and never alone, since a missing answer returns
// first.
void audit_score(Terminal& terminal, const MaximTest& test) {
    const auto audit =
        ask_about(test, prompts::semantic_audit,
                  {.max_tokens = 400, .temperature = 0.2, .thinking = Thinking::None});
    if (!audit) return;
    terminal.print("\n{0}\nSemantic Audit > {1}\n\n"
                   "Proviso: this commentary may carry biases that cannot be fully identified; the "
                   "score is produced by a method that mitigates inherent AI biases.\n{0}\n",
                   rule("─"), *audit);
}

// Writes only after a yes and only when there are impacts. The question comes first, so someone
// who agrees may still hear that there is nothing to write.
void offer_to_record(const Session& session, const MaximTest& test) {
    auto& terminal = session.terminal;
    if (!terminal.confirm("\n  Would you like to record this in your graph? (y/n): ")) return;
    if (test.impact_list.empty()) return terminal.print("[*] No impact data to write.");
    const auto applied = orchestrator::apply_teleological_impact(session.driver, test.impact_list);
    terminal.print(applied ? "[*] Graph updated." : "[TEST ERROR]: " + applied.error().message);
}

// Gives the verdict to go on with: the test's own when the person declines or the rerating yields
// nothing, otherwise the new decision. `test` itself stays as it was.
Verdict offer_reexamination(Terminal& terminal, const MaximTest& test) {
    terminal.print("\n" + rule("─"));
    if (!terminal.confirm("If you want to examine how Merovan reached this verdict — or think it "
                          "may have missed something — work through it together? (y/n): ")) {
        return test.verdict;
    }
    const auto rerated =
        verdict::run_path_b_terminal(terminal, test.formal_maxim, test.impact_list);
    return rerated ? rerated->decision : test.verdict;
}

// Turns the current command into the first message of a dialogue. `verdict` is the one left after
// the re-examination, which may differ from the test's.
Flow offer_dialogue(Session& session, Turn& turn, std::string_view maxim, Verdict verdict) {
    session.terminal.print("\n{}", wording_for(verdict).invitation);
    if (!session.terminal.confirm("  (y/n): ")) return Flow::EndTurn;

    // Assigns a new list instead of appending, so earlier context is dropped and the dialogue
    // starts from this maxim.
    session.context_buffer = {fmt::format(
        "[The user has just tested the following maxim: \"{}\". The system returned a verdict of "
        "{}. The user has elected to enter dialogue.]",
        maxim, verdict)};
    // The maxim is stored after the reopening, so nothing that the reopening resets can wipe it.
    session.reopen_dialogue();
    session.dialogue.stored_data.formal_maxim = std::string(maxim);
    session.terminal.print();
    // Later steps of the same turn read `user_input`, so the command text is replaced there before
    // `Continue` passes the turn on to them.
    turn.user_input = "I would like to discuss this.";
    return Flow::Continue;
}

}  // namespace

Flow run_virtue_test(Session& session, Turn& turn, std::string_view maxim) {
    auto& terminal = session.terminal;
    const clock::Stopwatch stopwatch;
    const auto test = orchestrator::test_stated_maxim(
        session.driver, session.fen_embeddings, maxim,
        {.turn = {.track = Track::Individual, .is_audit = true}, .error_tag = "[TEST ERROR]: "});
    if (!test.rated()) {
        explain_missing_verdict(terminal, test);
        return Flow::EndTurn;
    }
    // The stopwatch is read here, before the follow-ups, so the time shown covers the test and not
    // the questions and model calls after it.
    show_result(terminal, test, stopwatch.seconds());
    explain(terminal, test);
    give_counsel(session, test);
    audit_score(terminal, test);
    // The test's own verdict decides this, as the re-examination comes later: a hard veto is not
    // offered for recording even if it is then rerated.
    if (test.verdict != Verdict::HardVeto) offer_to_record(session, test);
    // The re-examination is an argument, so it finishes before the invitation is printed.
    return offer_dialogue(session, turn, maxim, offer_reexamination(terminal, test));
}

}  // namespace velmora::engine::cli
