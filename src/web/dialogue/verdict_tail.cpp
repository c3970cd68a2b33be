/*
 * Turns a tested maxim into the reply the person sees, and settles where the dialogue stands
 * afterwards. A test that was not rated returns only its own voice response; any other becomes a
 * ruling that is worded, perhaps followed by an offer, recorded, and then closed as a dialogue
 * turn or as a command. The order matters, because wording and offer change the dialogue state
 * that the closing step reads. Counsel, coherence and the ledger draft are attempted separately,
 * so that a failure in one of them costs only its own part.
 */
#include "web/dialogue/verdict_tail.hpp"

#include <tuple>

#include "engine/counsel/veto.hpp"
#include "engine/orchestrator/alternative.hpp"
#include "engine/reports/graph_offer.hpp"
#include "engine/verdict/track_notes.hpp"
#include "support/attempt_aloud.hpp"
#include "support/text.hpp"
#include "web/conversation/coherence.hpp"
#include "web/core/files/personal_files.hpp"
#include "web/core/wording/verdict_wording.hpp"
#include "web/dialogue/exchange.hpp"
#include "web/dialogue/organisation.hpp"
#include "web/dialogue/progress.hpp"
#include "web/dialogue/verdict_records.hpp"

namespace velmora::web::dialogue {
namespace {

namespace orchestrator = engine::orchestrator;
using engine::Track;
using engine::Verdict;

/// The console tags of the steps whose failure leaves the verdict standing.
struct ErrorTags {
    std::string_view counsel;
    std::string_view pulse;
    std::string_view coherence;
    std::string_view ledger;
};

// Filled by position in the order counsel, pulse, coherence, ledger. All four have the same type,
// so a swapped pair would compile and mislabel the console lines.
constexpr ErrorTags DIALOGUE_TAGS{
    "[VOICE SYNTHESIS ERROR]: ", "[PULSE LOG ERROR]: ", "[COHERENCE SYNTHESIS ERROR]: ",
    "[DIALOGUE LEDGER DRAFT ERROR]: "};
constexpr ErrorTags COMMAND_TAGS{
    "[/test VOICE ERROR]: ", "[/test PULSE LOG ERROR]: ", "[/test COHERENCE SYNTHESIS ERROR]: ",
    "[/test LEDGER DRAFT ERROR]: "};

// Makes an empty text an absent field in the response.
std::optional<std::string> unless_empty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::string counsel_for(const Ruling& ruling) {
    const auto& session = ruling.session;
    const auto& test = ruling.test;
    // Counsel on an organisation's rule is given the case, not the last message, which may be no
    // more than a word agreeing to the test.
    orchestrator::CounselContext context{
        .latent_end = ruling.latent_end,
        .user_input = ruling.is_of_right() ? session.case_context : ruling.occasion.user_input,
        .context_block = ruling.occasion.context_block,
        .cut_footer = true};
    // Only these two verdicts draw on the personal ledger. The personal context is added as well,
    // except on the organisational track.
    if (test.verdict == Verdict::HardVeto || test.verdict == Verdict::SoftFail) {
        context.ledger_context = read_personal_ledger(session.active_db);
        if (ruling.track != Track::Organization) {
            context.personal_context = read_personal_context(session.active_db);
        }
    }
    // `value()` throws when there is no counsel. The caller's `attempt_aloud` catches that, and
    // the verdict goes out without a voice.
    return orchestrator::counsel_on(ruling.driver, *get_fen_embeddings(session.active_db), test,
                                    context)
        .value();
}

/// A rule that blocks someone is answered by the search for an alternative, in place of counsel.
std::string verdict_text(const Ruling& ruling, const ErrorTags& tags) {
    const auto& test = ruling.test;
    std::string voice;
    if (test.needs_alternative()) {
        // `needs_alternative()` has to imply a rights result, since it is dereferenced here
        // without a check. The search works on the session's own `alternative`, so it reaches
        // beyond this turn. It is not wrapped as counsel is: an exception here ends the turn.
        voice = orchestrator::open_alternative_search(ruling.session.dialogue_state.alternative,
                                                      test.formal_maxim, *test.rights,
                                                      ruling.latent_end);
    } else {
        std::ignore = attempt_aloud(tags.counsel, [&] { voice = counsel_for(ruling); });
    }
    const auto prefix = test.verdict == Verdict::TransducerError
                            ? std::string(test.unassessed_text()) + "\n\n"
                            : verdict_prefix(test.verdict, ruling.track);
    // A rule's finding is left out of the reply, though `remember_verdict` still stores it. An
    // empty voice adds no blank lines.
    return prefix + (ruling.is_of_right() ? "" : test.finding) +
           (voice.empty() ? "" : "\n\n" + voice) +
           engine::verdict::track_scope_footnote(ruling.track, engine::verdict::WEB_FOOTNOTE);
}

/// Gives the offer's text; empty when none is made.
std::string make_graph_offer(const Ruling& ruling) {
    const auto& test = ruling.test;
    // In the dialogue only the individual track makes an offer; the command makes one on any track
    // but the organisational.
    const bool track_offers = ruling.in_dialogue() ? ruling.track == Track::Individual
                                                   : ruling.track != Track::Organization;
    const bool may_be_kept = test.verdict == Verdict::Approved || test.verdict == Verdict::SoftFail;
    if (!track_offers || !may_be_kept || test.formal_maxim.empty()) return "";
    // Asking opens the question that `close_dialogue_turn` looks for, and that `awaited_by` finds
    // on a later turn.
    ruling.session.dialogue_state.questions.ask(
        sessions::GraphOffer{test.formal_maxim, test.verdict});
    return engine::reports::build_graph_offer_text(test.verdict);
}

// Without a latent end the maxim itself stands in for it.
std::string ledger_draft(const Ruling& ruling) {
    const auto& test = ruling.test;
    if (ruling.track != Track::Individual || !test.rated()) return "";
    return engine::counsel::generate_ledger_draft(
        test.formal_maxim, test.verdict, test.turn.cascade_distress,
        text::or_else(ruling.latent_end, test.formal_maxim));
}

/// An open offer holds the dialogue where it is, and the answer to it starts over. So does a maxim
/// that could not be assessed: the next message tests it again as it is. A rule's dialogue has its
/// own way back to the test.
TurnResponse close_dialogue_turn(const Ruling& ruling, std::string reply) {
    auto& session = ruling.session;
    const bool unassessed = !ruling.test.rated() && ruling.track != Track::Organization;
    const bool held =
        unassessed || session.dialogue_state.questions.is_open<sessions::GraphOffer>();
    // A refusal is tested first, so it leads back to phase two even while an offer is open. When
    // neither a refusal nor a hold applies, the dialogue starts over.
    if (engine::is_refusal(ruling.test.verdict)) {
        return_to_phase_two(session.dialogue_state);
    } else if (!held) {
        start_over(session);
    }
    auto response = close_turn(session, ruling.occasion.user_input, std::move(reply));
    // A maxim that could not be assessed sends no impact list.
    if (ruling.test.rated()) response.impact_list = ruling.test.impact_list;
    response.argument_audit = objections_in(ruling.occasion.argument_audit);
    return response;
}

// The exchange is remembered as "/test " and the tested maxim, with the trimmed reply. The
// dialogue's phase is not touched here.
TurnResponse close_command(const Ruling& ruling, std::string_view reply) {
    auto response = plain_response(ruling.session, text::trim(reply));
    record_exchange(ruling.session, "/test " + ruling.test.formal_maxim, response.response);
    return response;
}

TurnResponse pronounce(const Ruling& ruling) {
    const auto& test = ruling.test;
    const auto& tags = ruling.in_dialogue() ? DIALOGUE_TAGS : COMMAND_TAGS;
    auto reply = verdict_text(ruling, tags);
    // Has to come before the closing step, which holds the dialogue in place if it finds this
    // offer open.
    reply += make_graph_offer(ruling);

    // Copies the rule's slots out of the dialogue state, so it must run before closing moves the
    // dialogue on.
    remember_verdict(ruling);
    record_ruling(ruling, tags.pulse);
    // Runs after `record_ruling`, so that this verdict has been put to the graph before staleness
    // is judged.
    std::ignore = attempt_aloud(tags.coherence, [&] {
        conversation::run_coherence_synthesis_if_stale(ruling.driver, ruling.session.active_db,
                                                       ruling.track);
    });

    auto response =
        ruling.in_dialogue() ? close_dialogue_turn(ruling, reply) : close_command(ruling, reply);
    record_determination(ruling.session, test.verdict, test.formal_maxim, ruling.track);
    response.verdict = test.verdict;
    response.verdict_label = verdict_display_label(test.verdict, ruling.track);
    response.ie_score = ruling.score();
    response.reconciliation_note = unless_empty(test.turn.reconciliation_note);
    response.malformed_maxim = test.turn.form.malformed;
    response.malformed_reason = unless_empty(test.turn.form.reason);
    // The draft comes last and may fail on its own: the exchange is already closed, and the field
    // then stays empty.
    std::ignore = attempt_aloud(
        tags.ledger, [&] { response.ledger_draft = unless_empty(ledger_draft(ruling)); });
    return response;
}

}  // namespace

orchestrator::TurnOptions web_turn_options(const sessions::VelmoraSession& session) {
    return {.track = session.track(), .defer_enrichment = true, .disable_echo = true};
}

TurnResponse conclude_verdict(sessions::VelmoraSession& session,
                              const orchestrator::MaximTest& test,
                              const VerdictOccasion& occasion) {
    auto& state = session.dialogue_state;
    const bool in_dialogue = occasion.origin == VerdictOrigin::Dialogue;
    // Without a rating there is no verdict, so nothing is recorded and no offer is made.
    if (test.outcome != orchestrator::TestOutcome::NotRated) {
        // The ruling holds references to the session, test and occasion, so it must not outlive
        // this call. Building it also opens the graph. A command has no stored latent end and uses
        // the tested maxim in its place.
        return pronounce(
            {session, test, occasion,
             in_dialogue ? state.moral.stored_data.latent_end.value_or("") : test.formal_maxim});
    }
    if (!in_dialogue) return make_turn_response(session, text::trim(test.turn.voice_response));
    // The dialogue goes back to phase two and keeps the exchange, whereas the command above only
    // answers.
    return_to_phase_two(state);
    return close_turn(session, occasion.user_input, test.turn.voice_response);
}

}  // namespace velmora::web::dialogue
