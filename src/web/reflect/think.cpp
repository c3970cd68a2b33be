/*
 * Carries a Reflect conversation from its start through its turns to its close, then hands
 * refining and committing to the shared proposal code. The start primes the session and either
 * resumes the transcript in the live file or writes an opening. Each turn adds the person's
 * message and a reply to the session's history and saves it, so that a later start can pick it up.
 * The close has the messages reviewed for proposals, archives the conversation and leaves the
 * proposals in the session, where refining and committing find them.
 */
#include <utility>

#include <fmt/format.h>

#include "engine/counsel/gaps.hpp"
#include "engine/counsel/history.hpp"
#include "engine/reports/graph_offer.hpp"
#include "engine/think/augmentation.hpp"
#include "engine/think/think_turn.hpp"
#include "support/console.hpp"
#include "support/text.hpp"
#include "web/conversation/classifiers.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/files/archives.hpp"
#include "web/core/files/personal_files.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/dialogue/commands/process_command.hpp"
#include "web/reflect/proposals.hpp"
#include "web/reflect/reflect_state.hpp"
#include "web/reflect/routes.hpp"

/// Reflect: the philosopher's conversation over the person's own graph, kept both in the session
/// and in the graph's live conversation file.
namespace velmora::web::reflect {
namespace {

using engine::Message;
using engine::PERSON_ROLE;
using engine::PHILOSOPHER_ROLE;
using sessions::VelmoraSession;

/// Past this many messages, Reflect may suggest where the talk could go next.
constexpr std::size_t ROUTING_LENGTH_FLOOR = 6;

std::string gap_context(const graph_store::KuzuDriver& driver) {
    const auto gaps = engine::counsel::compute_graph_gaps(driver);
    if (gaps.empty()) return "";
    // Only the first gap is mentioned, so the order in which compute_graph_gaps returns them
    // decides which one it is.
    const auto& gap = gaps.front();
    return fmt::format(
        "Active graph gap: {} domain is under {} strain in this person's decision history but has "
        "{}. The graph cannot currently ground reasoning here.",
        gap.bough_label, to_word(gap.strain),
        gap.tier == 1 ? "no declared commitments"
                      : "commitments declared but no concrete activities");
}

// Needs prime_reflect to have run, since it takes the brief's text from the session. The empty
// input and history make this a turn in which the philosopher speaks first.
std::string write_opening(const VelmoraSession& session, const graph_store::KuzuDriver& driver,
                          const conversation::GraphBrief& brief) {
    const auto& db = session.active_db;
    return engine::think::run_think_turn(
        "", {},
        {.contributor_name = session.contributor_tag,
         .graph_brief = session.dialogue_state.think.brief_str,
         .graph_state = brief.state,
         .previous_openings = THINK_OPENINGS_FILE.load(db),
         .pattern_digest = engine::counsel::read_pattern_digest(driver).value_or(""),
         .gap_context = gap_context(driver),
         .vacuum_boughs = brief.vacuum_boughs,
         .personal_context = read_personal_context(db),
         .ledger_context = read_personal_ledger(db)});
}

/// Resumes the conversation that the graph left open or, failing that, opens a new one.
ThinkTurnResponse think_start(const ActiveDialogue& dialogue, const ThinkStartRequest& req) {
    auto& session = dialogue.session();
    auto& state = session.dialogue_state;
    const auto& db = session.active_db;
    const auto driver = get_driver(db);
    const auto brief = conversation::think_graph_brief(driver);
    REFLECT_STORE.cleanup_old_archives(db);
    if (req.reset) {
        REFLECT_STORE.clear(
            db, {.filename_override = std::exchange(state.think.continued_from_archive, ""),
                 .writer = &session});
    }
    auto history = req.reset ? engine::Transcript{} : REFLECT_STORE.live.load(db).history;
    // Must be read before the next line moves the history away.
    const bool resuming = !history.empty();
    // The count of already reviewed messages stays at its default of 0, so the close reviews a
    // resumed history from its first message.
    prime_reflect(session, driver, brief, {.history = std::move(history)});
    ThinkTurnResponse answer{.session_id = req.session_id, .phase = ThinkPhase::Think};
    // Returns before the lines that forget the continued archive and the test offer: a resumed
    // conversation still needs both. No model call is made on this path.
    if (resuming) {
        answer.resumed = true;
        answer.history = state.think.history;
        return answer;
    }

    // Whatever this session continued or offered belongs to a conversation that is over.
    state.think.continued_from_archive.clear();
    state.build_test_offer = {};
    answer.response = write_opening(session, driver, brief);
    state.think.history = {{PHILOSOPHER_ROLE, answer.response}};
    {
        // The opening is written by now, so the lock is held for the two file writes and not for
        // the model call.
        const SessionGraphLock held(session);
        append_think_opening(db, answer.response);
        REFLECT_STORE.live.save(db, {.history = state.think.history});
    }
    answer.graph_nodes = graph_nodes_of(brief);
    return answer;
}

std::string run_offered_test(VelmoraSession& session) {
    const auto command = "/test virtue " + session.dialogue_state.build_test_offer.candidate_maxim;
    // A failure becomes an ordinary reply, so the turn that accepted the offer still ends with an
    // answer in the history.
    const auto result = attempt([&] {
        return dialogue::process_command(session, command, {.skip_lsd_confirm = true}).response;
    });
    if (!result) {
        return "I wasn't able to run that test just now (" + result.error().message +
               "). We can keep talking it through instead.";
    }
    return text::replace(*result, "%%FOOTNOTE%%", "\n\n");
}

/// The answer to a pending offer to test a maxim, if the input is one.
std::optional<std::string> answer_to_offer(VelmoraSession& session, std::string_view input) {
    auto& offer = session.dialogue_state.build_test_offer;
    if (!offer.awaiting) return std::nullopt;
    // The offer lapses with the first input after it, whatever that says. Only the flag is reset,
    // because run_offered_test still reads the maxim. Input that is neither yes nor no goes on to
    // the philosopher as a normal message.
    offer.awaiting = false;
    if (engine::reports::is_graph_offer_yes(input)) return run_offered_test(session);
    if (engine::reports::is_graph_offer_no(input))
        return "Understood — let's keep working it through here.";
    return std::nullopt;
}

// Expects the input to be the last message of the history already, as think_turn arranges.
std::string philosopher_reply(const VelmoraSession& session, std::string_view input) {
    const auto& think = session.dialogue_state.think;
    const auto& db = session.active_db;
    const auto& history = think.history;
    // Lower case serves the comparison only; the question keeps its own spelling. "/Help What is a
    // Branch?" passes on "What is a Branch?", the first five characters being the command.
    if (text::lower(input).starts_with("/help")) {
        return conversation::answer_system_question_in_think(text::trim(input.substr(5)), history);
    }
    // Input without a question mark never reaches the classifier. The classifier gets the history
    // without its last message, since that is the input itself; std::prev would be undefined on an
    // empty history.
    if (input.find('?') != std::string_view::npos &&
        conversation::detect_system_question(
            input, engine::Transcript(history.begin(), std::prev(history.end())))) {
        return conversation::answer_system_question_in_think(input, history);
    }
    return engine::think::run_think_turn(
        input, history,
        {.contributor_name = session.contributor_tag,
         .graph_brief = think.brief_str,
         .graph_state = think.graph_state.value_or(engine::think::GraphState::Empty),
         .personal_context = read_personal_context(db),
         .ledger_context = read_personal_ledger(db),
         .driver = get_driver(db)});
}

/// Once a conversation has room for it, suggests Decide or offers to test a maxim.
std::optional<conversation::RoutingIntent> route(VelmoraSession& session, std::string& reply) {
    auto& state = session.dialogue_state;
    auto& history = state.think.history;
    // A new conversation has 1 message after the opening and 2 more for each turn, so 7 after the
    // third turn is the first length to pass the floor of 6.
    if (state.routing_suggested || state.think.bough_count < conversation::ROUTING_BOUGH_FLOOR ||
        history.size() < ROUTING_LENGTH_FLOOR)
        return std::nullopt;
    auto intent = conversation::detect_routing_intent(history);
    if (intent.intent == conversation::Intent::None) return std::nullopt;
    // Set before the offer is formulated, so an attempt that yields no offer also uses up the
    // conversation's one suggestion.
    state.routing_suggested = true;
    if (intent.intent == conversation::Intent::Decide) return intent;
    if (const auto offer = conversation::formulate_test_offer(history)) {
        // The reply is the caller's answer, by reference. The offer has to go into the answer,
        // into the last message of the history and into the live file, or the transcript would
        // differ from what the person read.
        reply += "\n\n" + offer->offer_text;
        history.back().content = reply;
        const SessionGraphLock held(session);
        REFLECT_STORE.live.save(session.active_db, {.history = history});
        // The next turn's answer_to_offer looks for this flag. The offer travels inside the
        // reply's text, so nothing is returned as a routing suggestion.
        state.build_test_offer = {.awaiting = true, .candidate_maxim = offer->maxim};
    }
    return std::nullopt;
}

ThinkTurnResponse think_turn(const ActiveDialogue& dialogue, const ThinkTurnRequest& req) {
    auto& session = dialogue.session();
    auto& think = session.dialogue_state.think;
    ThinkTurnResponse answer{.session_id = req.session_id, .phase = ThinkPhase::Think};
    if (!think.in_think_mode) {
        answer.response = "Not in Think mode — call POST /explore/think/start first.";
        return answer;
    }
    const auto input = text::trim(req.input);
    // Added before the reply is sought, because philosopher_reply counts on finding it at the end
    // of the history.
    think.history.push_back({PERSON_ROLE, input});
    const auto offer_answer = answer_to_offer(session, input);
    answer.response = offer_answer ? *offer_answer : philosopher_reply(session, input);
    think.history.push_back({PHILOSOPHER_ROLE, answer.response});
    {
        const SessionGraphLock held(session);
        REFLECT_STORE.live.save(session.active_db, {.history = think.history});
    }
    // Runs after the reply is in the history, since route may extend that last message and save
    // again. A turn that answered an offer gets no suggestion.
    if (!offer_answer) answer.routing_suggestion = route(session, answer.response);
    return answer;
}

ThinkTurnResponse think_close(const ActiveDialogue& dialogue, const ThinkCloseRequest& req) {
    auto& session = dialogue.session();
    auto& state = session.dialogue_state;
    auto& think = state.think;
    const auto& db = session.active_db;
    // Messages before this mark were reviewed at an earlier close. With a mark of 12 and 15
    // messages, the last 3 are reviewed; with 12 messages, none are. The minimum keeps the
    // iterator within a history shorter than the mark.
    const auto from = std::min(think.turns_at_resume, think.history.size());
    const engine::Transcript new_turns(think.history.begin() + static_cast<std::ptrdiff_t>(from),
                                       think.history.end());
    const auto driver = get_driver(db);
    ThinkTurnResponse answer{.session_id = req.session_id, .phase = ThinkPhase::Done};
    if (new_turns.empty()) {
        state.build_test_offer = {};
        REFLECT_STORE.clear(db,
                            {.filename_override = std::exchange(think.continued_from_archive, ""),
                             .writer = &session});
        think.in_think_mode = false;
        answer.response = "No new conversation to review.";
        return answer;
    }
    auto review =
        engine::think::run_graph_augmentation_react(new_turns, driver, session.contributor_tag);
    if (review.failure) {
        console::line("[THINK CLOSE] the review broke off: {}", review.failure->message);
        // Leaves before the session or the live file changes, so the same close can be tried
        // again. A review that broke off with some proposals in hand goes on with those.
        if (review.proposals.empty()) return unreviewed(req.session_id);
    }
    // Taken only now, because the early return above must leave the name for the next attempt.
    const auto continued = std::exchange(think.continued_from_archive, "");
    state.build_test_offer = {};
    think.proposals = std::move(review.proposals);
    // The archive records how many proposals were found. Continuing it later uses that number:
    // with 0 the whole history is reviewed again, with 3 only the messages added since.
    REFLECT_STORE.clear(db, {.filename_override = continued,
                             .proposals_found = static_cast<int>(think.proposals.size()),
                             .writer = &session});
    // Ends the turns only: refining and committing look at the pending proposals, not at this
    // flag.
    think.in_think_mode = false;
    if (think.proposals.empty()) {
        answer.response =
            "The conversation didn't surface anything new relative to your current graph. You can "
            "keep exploring or visit My Graph to add things directly.";
        return answer;
    }
    answer.phase = ThinkPhase::Review;
    answer.proposals = think.proposals;
    return answer;
}

ThinkTurnResponse think_refine(const ActiveDialogue& dialogue, const ThinkRefineRequest& req) {
    return refine_proposals(dialogue.session(), REFLECT_TRACK, req.request);
}

// The request's content is not used: what gets committed is the list held in the session, as the
// last refinement left it.
ThinkTurnResponse think_review(const ActiveDialogue& dialogue, const ThinkReviewRequest&) {
    return commit_proposals(dialogue.session(), REFLECT_TRACK);
}

}  // namespace

void add_think_routes(http::Router& router) {
    router.post("/explore/think/start", think_start);
    router.post("/explore/think/turn", think_turn);
    router.post("/explore/think/close", think_close);
    router.post("/explore/think/refine", think_refine);
    router.post("/explore/think/review", think_review);
}

}  // namespace velmora::web::reflect
