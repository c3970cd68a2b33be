/*
 * Runs one turn of the individual dialogue with two requests to a model: one analyses the exchange
 * and names a move, the other words the reply for that move. The turn carries everything between
 * the steps. Its context and stored facts go into the analysis prompt, the answer is read back
 * into its analysis, and that analysis then selects the voice prompt, so reading must come before
 * voicing. If no voice can be had, a plain reply is built from the same analysis.
 */
#include "engine/foundation/consent.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/phases/dialectic.hpp"
#include "engine/phases/prompts.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

// Both prompts get only the end of the conversation, so the oldest exchanges drop out first.
constexpr std::size_t CONVERSATION_WINDOW = 3500;
/// From this depth a dialogue without a candidate must be offered one.
constexpr int OVERDUE_DEPTH = 6;

// Compared with lower-cased input, so each entry must itself be in lower case.
constexpr std::string_view PROPOSE_TRIGGERS[] = {
    "isolate the maxim",    "name the maxim",      "state the maxim",   "isolate the principle",
    "name the principle",   "state the principle", "what is the maxim", "what's the maxim",
    "propose a maxim",      "formulate the maxim", "let's propose",     "underlying maxim",
    "underlying principle", "attempt to isolate",  "attempt to name",   "should we propose",
    "can we name"};
constexpr std::string_view CONFIRMATION_PHRASES[] = {
    "yes",      "agreed",       "agree",        "settled",  "confirmed",
    "correct",  "that's right", "fair",         "captured", "established",
    "think so", "i think",      "sounds right", "good",     "exactly"};

struct VoicePrompt {
    Move move;
    std::string_view prompt;
};

/// Every other move is spoken as a question.
constexpr VoicePrompt VOICE_PROMPTS[] = {
    {Move::Argument, prompts::voice_argument},     {Move::Analogy, prompts::voice_analogy},
    {Move::Concession, prompts::voice_concession}, {Move::Scaffold, prompts::voice_scaffold},
    {Move::Ratify, prompts::voice_ratify_offer},   {Move::Recall, prompts::voice_recall},
    {Move::Summary, prompts::voice_summary},
};

// Either cause is enough: a request in the person's own words at any depth, or depth 6 and beyond
// with no earlier candidate. At depth 5 without such a request, the naming override stays out of
// the prompt.
bool must_propose(const Turn& turn) {
    return text::contains_any(text::lower(turn.user_input), PROPOSE_TRIGGERS) ||
           (turn.depth() >= OVERDUE_DEPTH && turn.previous_candidate().empty());
}

// Numbers the entries from one, so "a" and "b" give "  1. a" and "  2. b". An absent trail gives
// an empty string.
std::string trail_lines(const Turn& turn) {
    int number = 0;
    return text::join(turn.stored.argument_trail.value_or(Texts{}), "\n",
                      [&](const auto& entry) { return fmt::format("  {}. {}", ++number, entry); });
}

std::string premise_lines(const Turn& turn) {
    return bulleted(turn.stored.settled_premises, "  - ");
}

std::string premises_for_voice(const Turn& turn) {
    return text::or_else(premise_lines(turn), "None confirmed yet.");
}

std::string analysis_prompt(const Turn& turn) {
    const auto& context = turn.context;
    const auto factual_background =
        fill_if_given(prompts::factual_background, {{"search_context", context.search_context}});
    return fill(prompts::dialectic_analysis,
                {
                    {"orientation", SYSTEM_ORIENTATION_BLOCK},
                    {"situation", paragraph(context.situation_brief)},
                    {"naming_override", must_propose(turn) ? prompts::naming_override : ""},
                    {"trail", headed_paragraph(prompts::trail_heading, trail_lines(turn))},
                    {"premises", headed_paragraph(prompts::premises_heading, premise_lines(turn))},
                    {"factual_background", factual_background},
                    {"brief", paragraph(context.personal_brief)},
                    {"personal_context",
                     headed_paragraph(prompts::personal_context_heading, context.personal_context)},
                    {"context", text::tail(turn.full_context, CONVERSATION_WINDOW)},
                    {"user_input", turn.user_input},
                    {"depth", turn.depth()},
                    {"previous_candidate", text::or_else(turn.previous_candidate(), "None yet")},
                });
}

// A proposal without a candidate has nothing to quote, so it does not count as one. Propose has no
// row in `VOICE_PROMPTS` either, and such a turn is voiced as a question.
bool proposes(const Analysis& analysis) {
    return analysis.is(Move::Propose) && !analysis.candidate_maxim.empty();
}

// Depth 7 is still early, 8 to 15 is engaged, and 16 onwards is socratic.
std::string_view tone_at(int depth) {
    if (depth < 8) return prompts::tone_early;
    return depth < 16 ? prompts::tone_engaged : prompts::tone_socratic;
}

std::string_view voice_template(const Turn& turn) {
    const auto& analysis = turn.analysis;
    if (proposes(analysis)) return prompts::voice_propose;
    // The premise is voiced as settled only when the person's own words consent to it. Otherwise
    // Ratify goes on to its row in the table and is voiced as an offer.
    if (analysis.is(Move::Ratify) && gives_consent(turn.user_input, CONFIRMATION_PHRASES)) {
        return prompts::voice_ratify_settled;
    }
    const auto* row = lists::find(VOICE_PROMPTS, analysis.move.known(), &VoicePrompt::move);
    return row ? row->prompt : prompts::voice_question;
}

std::string voice_prompt(const Turn& turn, std::string_view trail) {
    const auto& analysis = turn.analysis;
    // An empty trail must leave this empty too, heading included, or `trail_so_far` could not fall
    // back to its own text.
    const auto path = framed("Argument path:\n", trail);
    return fill(
        voice_template(turn),
        {
            {"partner", fill(prompts::voice_register,
                             {{"tone", tone_at(turn.depth())}, {"register", CCL_REGISTER}})},
            {"analysis", analysis.reasoning},
            {"candidate", analysis.candidate_maxim},
            {"premise", analysis.premise_text},
            {"recalled_premise", analysis.recalled_premise},
            {"term_gloss", turn.previous_candidate().empty() ? prompts::first_candidate_note : ""},
            {"trail", path},
            {"trail_so_far", text::or_else(path, "No trail yet.")},
            {"premises", premises_for_voice(turn)},
            {"context", text::tail(turn.full_context, CONVERSATION_WINDOW)},
            {"user_input", turn.user_input},
        });
}

std::string unvoiced_reply(const Turn& turn) {
    const auto& analysis = turn.analysis;
    // Tested first, as in `voice_template`, so that the spoken and the plain reply agree on what
    // counts as a proposal.
    if (proposes(analysis)) {
        // Without an analysis the reply opens with the principle itself, not with a blank.
        return text::trim_left(fmt::format("{} The principle at stake: {}. Does that capture it?",
                                           analysis.reasoning, analysis.candidate_maxim));
    }
    if (analysis.is(Move::Ratify)) return offer_premise(analysis.premise_text);
    if (analysis.is(Move::Recall)) return recall_premise(analysis.recalled_premise);
    if (analysis.is(Move::Summary)) {
        return fmt::format("Settled so far: {}. Where does that leave us?",
                           premises_for_voice(turn));
    }
    return reasoning_or_question(analysis);
}

}  // namespace

std::string converse_individual(Turn& turn) {
    // A trail that only begins with this turn is no path to trace yet.
    const bool had_trail = turn.stored.argument_trail.has_value();

    const auto reply = request_analysis(turn, analysis_prompt(turn), std::nullopt);
    read_analysis(turn, reply);
    // The move must have been read by now, since it decides whether this field is taken from the
    // reply.
    if (turn.analysis.is(Move::Recall)) {
        turn.analysis.recalled_premise = trimmed_field(reply, "recalled_premise");
    }
    extend_trail(turn, reply);
    judge_candidate(turn.analysis);

    announce_move(turn.analysis);
    const auto prompt = voice_prompt(turn, had_trail ? trail_lines(turn) : "");
    // The argument of `value_or` is evaluated even when the voice request succeeds, so
    // `unvoiced_reply` must stay free of side effects.
    return request_voice(prompt, std::nullopt).value_or(unvoiced_reply(turn));
}

}  // namespace velmora::engine::phases
