/*
 * Runs a maxim through a full session and turns the outcome into a MaximTest with a verdict, a
 * score and its change against a baseline. test_stated_maxim first extracts a packet from raw
 * words, then joins test_maxim, which runs the session, judges it and may record the verdict at
 * once. An organization's maxim is judged by the rights test, others by the score. Afterwards
 * counsel_on can write a reply to a verdict that was not approved. Failures along the way are
 * folded into the outcome, so callers must look at it before using the score.
 */
#include "engine/orchestrator/maxim_test.hpp"

#include <tuple>

#include "engine/counsel/history.hpp"
#include "engine/counsel/rights.hpp"
#include "engine/counsel/topological_brief.hpp"
#include "engine/counsel/veto.hpp"
#include "engine/orchestrator/rule_test.hpp"
#include "engine/phases/phase_three.hpp"
#include "engine/verdict/track_notes.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {
namespace {

using graph_store::KuzuDriver;
using manifold::ManifoldMap;

// Compared with upper-cased lines, so a marker containing lower-case letters would not match.
constexpr std::string_view FOOTER_MARKERS[] = {
    "ANALYSIS FAILED",
    "PLEASE CHECK THE SERVER LOG",
    "PLEASE CHECK SERVER",
    "ERROR:",
    "[SYSTEM]",
    "---",
};

/// A test of this maxim, as yet without an outcome.
MaximTest begin_test(const phases::PhasePacket& packet) {
    const auto maxim = packet.formal_maxim.value_or("");
    return {.formal_maxim = maxim,
            .proposed_end = text::or_else(packet.latent_end.value_or(""),
                                          text::or_else(maxim, "resolve this situation")),
            .finding = packet.voice_response};
}

Extraction extraction_for(const MaximTest& test, const phases::PhasePacket& packet,
                          const MaximTestOptions& options) {
    // No words would harm no end, and so be approved.
    const auto words = packet.formal_maxim.value_or(packet.latent_end.value_or(""));
    return {.maxim_complete = !text::is_blank(words),
            .proposed_end = test.proposed_end,
            .latent_end = packet.latent_end.value_or(""),
            .formal_maxim = packet.formal_maxim,
            .impact_list = options.cached_ratings,
            .llm_verdict = packet.llm_verdict.value_or(Verdict::Unknown),
            .is_affirmed = packet.is_affirmed.value_or(false),
            .voice_response = packet.voice_response};
}

// Used both for the session and for the later verdict, so that the two apply the same veto
// baseline. The baseline is set just when a rise should veto.
TurnOptions turn_options(const MaximTestOptions& options) {
    auto turn = options.turn;
    if (options.veto_on_rise) turn.veto_baseline = options.baseline_ie;
    return turn;
}

// Leaves the score and delta untouched, so they must not be read after this outcome.
void fail(MaximTest& test) {
    test.outcome = TestOutcome::TransducerError;
    test.verdict = Verdict::TransducerError;
}

void conclude(MaximTest& test, Verdict verdict, const MaximTestOptions& options) {
    test.outcome = TestOutcome::Rated;
    test.verdict = verdict;
    test.ie_score = test.turn.ie_score;
    // A score of 0.42 over a baseline of 0.30 gives 0.12; a positive delta means more incoherence
    // than before. The score must be present, which judge checks before it gets here.
    test.predictive_delta = test.ie_score.value() - options.baseline_ie;
    test.impact_list = test.turn.impact_list;
}

// Passes on the ratings that the session produced, and takes the verdict from the rights test
// instead of from the score. The rights are kept because counsel_on picks its kind of reply by
// their presence.
void judge_rule(MaximTest& test, const KuzuDriver& driver, const MaximTestOptions& options) {
    const auto rule =
        test_rule(driver, test.formal_maxim,
                  {.proposer_id = options.proposer_id, .ratings = test.turn.impact_list});
    if (!rule) {
        console::line("[RIGHTS CHECK ERROR]: {}", rule.error().message);
        return fail(test);
    }
    test.rights = rule->rights;
    conclude(test, rule->rights.verdict, options);
}

void judge(MaximTest& test, const KuzuDriver& driver, const MaximTestOptions& options) {
    // The checks run from the least progress to the most. Without a status nothing was rated,
    // which is not an error; a status without a score means that rating began but broke down.
    if (!test.turn.transduction_status) {
        test.outcome = TestOutcome::NotRated;
    } else if (!test.turn.ie_score) {
        fail(test);
    } else if (options.turn.track == Track::Organization) {
        judge_rule(test, driver, options);
    } else {
        conclude(test, verdict_of(test.turn, turn_options(options)), options);
    }
}

// Cuts at the first line containing a marker and drops all that follows: "Advice", "---", "More"
// becomes "Advice". A marker in the first line leaves an empty text.
std::string without_footer(std::string_view counsel) {
    std::vector<std::string> kept;
    for (auto& line : text::lines(counsel)) {
        if (text::contains_any(text::upper(line), FOOTER_MARKERS)) break;
        kept.push_back(std::move(line));
    }
    return text::trim(text::join(kept, "\n"));
}

std::string counsel_on_rule(const MaximTest& test, const CounselContext& context) {
    const auto counsel =
        counsel::generate_rights_conflict_response({.formal_maxim = test.formal_maxim,
                                                    .latent_end = context.latent_end,
                                                    .user_input = context.user_input},
                                                   test.rights.value());
    return context.cut_footer ? without_footer(counsel) : counsel;
}

std::string counsel_on_failure(const KuzuDriver& driver, const ManifoldMap& fen_embeddings,
                               const MaximTest& test, const CounselContext& context) {
    return counsel::generate_veto_response({
        .formal_maxim = test.formal_maxim,
        .latent_end = context.latent_end,
        .ci_finding = test.finding,
        .consequence_report = test.turn.consequence_simulation,
        .user_input = context.user_input,
        .topological_brief = counsel::build_topological_brief(
            context.latent_end, test.turn.impact_report(), fen_embeddings),
        .history_digest = counsel::generate_moral_history_digest(driver).value_or(""),
        .verdict = test.verdict,
        .context_block = context.context_block,
        .ledger_context = context.ledger_context,
        .personal_context = context.personal_context,
    });
}

}  // namespace

std::string_view MaximTest::unassessed_text() const {
    return verdict::unassessed_text(turn.rating_shortfall);
}

MaximTest test_maxim(const KuzuDriver& driver, const ManifoldMap& fen_embeddings,
                     std::string_view full_context, const phases::PhasePacket& confirmed,
                     const MaximTestOptions& options) {
    auto test = begin_test(confirmed);
    // Covers the session and the judging alike, so an exception from either is printed with the
    // caller's tag and ends as a failed test instead of escaping.
    const auto run = attempt_aloud(options.error_tag, [&] {
        test.turn =
            run_velmora_session(full_context, driver, fen_embeddings,
                                extraction_for(test, confirmed, options), turn_options(options));
        judge(test, driver, options);
    });
    if (!run) fail(test);
    test.keeps = options.keeps;
    // With nothing more than the trace to keep, the verdict is recorded now, and a failed write
    // does not change the test. Otherwise recording waits for a separate call to keep_verdict that
    // brings the remaining parts.
    if (!test.keeps.beyond_trace()) std::ignore = keep_verdict(driver, test, {});
    return test;
}

MaximTest test_stated_maxim(const KuzuDriver& driver, const ManifoldMap& fen_embeddings,
                            std::string_view maxim, const MaximTestOptions& options,
                            std::string_view context_block) {
    auto virtue = options;
    virtue.turn.lsd_applied = true;
    // An organization's maxim is tested here as an individual's, which makes judge use the score
    // and not the rights test. Marking it as an audit makes hold_back stop it before any weight is
    // shifted.
    if (virtue.turn.track == Track::Organization) {
        virtue.turn.track = Track::Individual;
        virtue.turn.is_audit = true;
    }
    const auto packet = phases::extract_phase_3_verification(
        maxim, {.formal_maxim = std::string(maxim)},
        {.track = virtue.turn.track, .context_block = std::string(context_block)});
    // An incomplete extraction returns a test that has not been run: no session takes place and
    // nothing is recorded.
    if (!packet.maxim_complete.value_or(false)) return begin_test(packet);
    return test_maxim(driver, fen_embeddings, maxim, packet, virtue);
}

Result<void, RecordFailure> keep_verdict(const KuzuDriver& driver, const MaximTest& test,
                                         VerdictRecord kept, const RecordTags& tags) {
    // The trace and verdict come from the test, overwriting whatever the caller put in the record.
    // The pulse and justification are dropped unless the test's keeps allow them.
    kept.trace = test.turn.trace;
    kept.verdict = test.verdict;
    if (!test.keeps.pulse) kept.pulse.reset();
    if (!test.keeps.justification) kept.justification.reset();
    return record_verdict(driver, kept, tags);
}

Result<std::string> counsel_on(const KuzuDriver& driver, const ManifoldMap& fen_embeddings,
                               const MaximTest& test, const CounselContext& context) {
    // An empty text is a success here and means that there is nothing to counsel on, so callers
    // should tell it apart from a failed result.
    if (!test.rated() || test.verdict == Verdict::Approved || test.needs_alternative()) return "";
    auto whole = context;
    // Gaps in the context are filled from the test itself, so both kinds of counsel get an end and
    // an input to refer to.
    whole.latent_end = text::or_else(context.latent_end, test.proposed_end);
    whole.user_input = text::or_else(context.user_input, test.formal_maxim);
    return attempt([&] {
        return test.rights ? counsel_on_rule(test, whole)
                           : counsel_on_failure(driver, fen_embeddings, test, whole);
    });
}

}  // namespace velmora::engine::orchestrator
