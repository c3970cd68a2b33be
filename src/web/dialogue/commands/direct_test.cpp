/*
 * Tests a maxim straight from a command, without the dialogue. test_directly picks the doctrine
 * from the first word: virtue may first propose a restatement, then tests the maxim and hands the
 * result to conclude_verdict; rights tests the rule, stores it as the session's last verdict, logs
 * a pulse and builds its own response. Both read the maxim from command.args, so a doctrine word
 * must be cut off before they run. session.last_verdict carries over between calls, since a
 * repeated rights test starts from the record of the one before.
 */
#include <optional>
#include <tuple>

#include <fmt/format.h>

#include "engine/counsel/rights.hpp"
#include "engine/manifold/pulse.hpp"
#include "engine/orchestrator/rule_test.hpp"
#include "engine/orchestrator/verdict_record.hpp"
#include "engine/phases/restatement.hpp"
#include "engine/verdict/briefs.hpp"
#include "physics/cascade.hpp"
#include "support/clock.hpp"
#include "support/text.hpp"
#include "web/core/wording/verdict_wording.hpp"
#include "web/dialogue/commands/command.hpp"
#include "web/dialogue/exchange.hpp"
#include "web/dialogue/verdict_tail.hpp"

namespace velmora::web::dialogue::commands {
namespace {

namespace manifold = engine::manifold;
namespace orchestrator = engine::orchestrator;

using engine::Track;
using orchestrator::RuleTest;

constexpr std::string_view USAGE = R"(Usage:

/test virtue <maxim>  — Doctrine of Virtue: CI universalization + IE physics
/test rights <maxim>  — IIS/KS path analysis
/test <maxim>         — alias for /test virtue

Example (virtue): /test virtue One ought to keep promises in order to maintain trust.
Example (rights): /test rights Contributors may decline tasks outside their registered project scope.)";

/// Nothing when the maxim can be tested as it stands.
std::optional<TurnResponse> propose_restatement(const Command& command) {
    const auto& maxim = command.args;
    const auto restated = engine::phases::reformulate_maxim_lsd(maxim);
    if (!engine::phases::lsd_meaningfully_changed(maxim, restated)) return std::nullopt;
    // Both wordings are kept in the open question, so that the next reply can choose either one.
    command.session.dialogue_state.questions.ask(sessions::Restatement{maxim, restated});
    return command.reply(fmt::format(
        "I'd like to run your maxim as stated, but it's missing some structure I need to test it. "
        "I've tried to reconstruct it myself, though I'm not entirely confident I've understood "
        "you correctly:\n\n"
        "  Original       : {}\n"
        "  Reconstruction : {}\n\n"
        "Reply “yes” to test the reconstruction, “no” to test your original wording instead, or "
        "type your own revision.",
        maxim, restated));
}

TurnResponse test_virtue(const Command& command) {
    if (!command.options.skip_lsd_confirm) {
        if (auto question = propose_restatement(command)) return *question;
    }
    auto& session = command.session;
    // A context that cannot be built becomes empty text and does not stop the test. The same text
    // goes to the test and to conclude_verdict.
    const auto context_block =
        engine::verdict::generate_unified_context_block(command.driver, session.track())
            .value_or("");
    const auto test = orchestrator::test_stated_maxim(
        command.driver, *get_fen_embeddings(session.active_db), command.args,
        {.turn = web_turn_options(session),
         .error_tag = "[/test PHYSICS ERROR]: ",
         .keeps = orchestrator::WEB_KEEPS},
        context_block);
    // Why: no finding came, which says nothing of the maxim, or there was no maxim to test.
    if (test.outcome == orchestrator::TestOutcome::Incomplete) return command.reply(test.finding);
    return conclude_verdict(session, test,
                            {.origin = VerdictOrigin::TestCommand, .context_block = context_block});
}

/// The last verdict if it was a real one on this very rule, and otherwise a new record.
sessions::LastVerdict record_for(const Command& command) {
    const auto& last = command.session.last_verdict;
    // The match is on the exact text, so a change of one letter starts a new record. A
    // TransducerError is no finding, and its record is not carried on.
    if (last && last->formal_maxim == command.args &&
        last->verdict != engine::Verdict::TransducerError)
        return *last;
    return {.formal_maxim = command.args, .group = command.driver.name()};
}

/// The finding stands without its entry in the history, and its failure is not shown.
void log_pulse(const Command& command, const RuleTest& test) {
    // Strain that cannot be calculated is logged as an empty value, and the pulse is still
    // recorded.
    const auto strain = manifold::calculate_pillar_strain(command.driver, Track::Organization);
    std::ignore =
        orchestrator::record_verdict(command.driver,
                                     {.verdict = test.rights.verdict,
                                      .pulse = manifold::Pulse{.ie_score = 0.0,
                                                               .verdict = test.rights.verdict,
                                                               .pillar_strain = strain.value_or({}),
                                                               .maxim_text = command.args,
                                                               .impact_list = test.impact_list}},
                                     {.pulse = ""});
}

std::string finding_of(const physics::RightsResult& rights) {
    // A conflict that was found is shown as such, and only otherwise is the distance given: a
    // delta of 0.25 reads "0.2500".
    if (rights.iis_found) {
        return text::trim(
            engine::counsel::format_iis_conflict_display(rights.iis_sets, rights.ks_delta));
    }
    return fmt::format(
        "{} — KS distance δ = {:.4f} (0 = perfectly proportional burden distribution)",
        rights.verdict, rights.ks_delta);
}

TurnResponse test_rights(const Command& command) {
    auto& session = command.session;
    const auto& rule = command.args;
    // Taken before last_verdict is replaced below. Its impact_list goes into the test as ratings,
    // so repeating a rule starts from the ratings it had.
    auto record = record_for(command);
    // A failed test throws at value(), before the session's last verdict is touched, and guarded
    // turns the error into a reply.
    const auto test = orchestrator::test_rule(
                          command.driver, rule,
                          {.proposer_id = command.contributor(), .ratings = record.impact_list})
                          .value();
    const auto& rights = test.rights;

    record.verdict = rights.verdict;
    record.impact_list = test.impact_list;
    record.rights_result = rights;
    record.contributor = session.contributor_tag;
    record.timestamp_ms = clock::now_ms();
    session.last_verdict = record;
    log_pulse(command, test);

    auto response = plain_response(session, finding_of(rights));
    record_exchange(session, "/test " + rule, response.response);
    record_determination(session, rights.verdict, rule, Track::Organization);
    response.verdict = rights.verdict;
    response.verdict_label = verdict_display_label(rights.verdict, session.track());
    response.ie_score = physics::round_score(rights.ks_delta);
    return response;
}

}  // namespace

TurnResponse test_directly(const Command& command) {
    if (command.args.empty()) return command.reply(USAGE);
    const auto [doctrine, maxim] = split_first_word(command.args);
    // With no doctrine named, the first word belongs to the maxim, so the command goes on
    // unchanged: "/test Keep promises" tests "Keep promises" as virtue.
    if (!text::equals_any(doctrine, {"virtue", "rights"})) return test_virtue(command);
    if (maxim.empty()) return command.reply("Please provide a maxim to test.");

    // The command is const, so a copy takes the shortened maxim. Its session is a reference, and
    // both commands therefore act on the same session.
    auto test = command;
    test.args = maxim;
    // Rights errors get their own prefix from this inner guard; errors from virtue go up to the
    // guard around the whole command. A 410 passes through both.
    return doctrine == "virtue" ? test_virtue(test)
                                : guarded(test_rights, test, "[RIGHTS TEST ERROR]: ");
}

}  // namespace velmora::web::dialogue::commands
