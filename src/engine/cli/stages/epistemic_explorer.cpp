/*
 * Holds one exchange of a Socratic dialogue about an exploratory epistemic statement. A first
 * model call picks a move, an analysis and perhaps a norm as JSON, and a second turns that plan
 * into spoken words. The session's exploration carries the topic, depth and candidate norm from
 * turn to turn. A proposed norm is put to the person, and acceptance leads to the phase three
 * test, then to closing the exploration and attempting promotion. A research request takes a
 * shorter path that skips both model calls.
 */
#include "engine/cli/stages/epistemic_explorer.hpp"

#include "engine/cli/prompts.hpp"
#include "engine/cli/speech.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/phases/phase_three.hpp"
#include "engine/phases/phase_two.hpp"
#include "engine/phases/research.hpp"
#include "engine/upkeep/promotion.hpp"
#include "graph_store/leaves.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using graph_store::KuzuDriver;
using phases::Move;

constexpr int MAX_DEPTH = EpistemicExploration::MAX_DEPTH;

/// The ends whose Leaves show what the person holds about knowledge.
const std::vector<std::string> EPISTEMIC_ENDS{
    "BOUGH_UNDERSTANDING", "BOUGH_MASTERY", "ROOT_FLOURISHING", "BOUGH_DIALECTIC", "ROOT_JUSTICE"};

// Ties a move to its instruction for the second model call and to a template for when that call
// fails. The templates may use ${topic}, ${analysis} and ${norm}, the names that give_voice fills
// in; a new placeholder has to be added there as well.
struct MoveTexts {
    Move move;
    std::string_view instruction;
    /// Said when the model gives the move no voice.
    std::string_view fallback;
};

/// The first stands in for any other move.
constexpr MoveTexts MOVES[] = {
    {Move::Question, prompts::epistemic_question,
     "What specifically would change your view on ${topic}?"},
    {Move::Argument, prompts::epistemic_argument, "${analysis} What is your response to that?"},
    {Move::Analogy, prompts::epistemic_analogy, "${analysis} Does that comparison hold?"},
    {Move::Concession, prompts::epistemic_concession,
     "${analysis} What does that leave unresolved?"},
    {Move::Scaffold, prompts::epistemic_scaffold,
     "${analysis} Where does that leave the claim you are defending?"},
    {Move::Propose, prompts::epistemic_propose,
     "The principle I can see here is: \"${norm}\" — does that capture what you mean to assert?"},
};

// Headings at which a reply is cut, in case the model goes on to write another speaker's lines.
// Each begins with a newline, so the same word in the middle of a line does not match.
constexpr std::string_view ROLE_MARKERS[] = {
    "\nPerson >",  "\nPerson:",   "\nUser:", "\nMe:", "\nEpistemic Explorer >",
    "\nExplorer:", "\nVelmora >",
};

// The outcome of the first model call. A default Plan is a Question with no analysis and no norm,
// which choose_move returns when the answer cannot be used, so the dialogue still goes on.
struct Plan {
    MoveTexts texts = MOVES[0];
    std::string analysis;
    std::string norm;

    // A Propose move without a norm is still voiced, but gives the person nothing to accept.
    bool proposes_norm() const { return texts.move == Move::Propose && !norm.empty(); }
};

std::string commitments_block(const KuzuDriver& driver) {
    const auto rows = graph_store::knowledge_leaves(driver);
    if (rows.empty()) return "";
    return "\nRelated epistemic commitments:\n" + text::join(rows, "", [](const auto& row) {
               return fmt::format("  • {}: {}\n", row.name, row.description);
           });
}

std::string foundations_block(const KuzuDriver& driver) {
    const auto rows = lists::first(graph_store::end_support(driver, EPISTEMIC_ENDS), 2);
    if (rows.empty()) return "";
    return "\nYour epistemic foundations currently emphasize:\n" +
           text::join(rows, "", [](const graph_store::EndSupport& row) {
               // Strips the label from the stored name and shows at most two leaf names beside the
               // full count: "Pillar: Justice" with the three leaves A, B and C becomes "Justice
               // (3 projects: A, B)".
               const auto name =
                   text::replace(text::replace(row.name, "Foundation: ", ""), "Pillar: ", "");
               const auto samples = text::join(lists::first(row.leaf_names, 2), ", ");
               return fmt::format("  • {} ({} projects{})\n", name, row.leaf_count,
                                  samples.empty() ? "" : ": " + samples);
           });
}

std::string graph_context(Session& session) {
    // Both queries share one attempt, so an error in either drops both blocks. The exchange then
    // goes on without graph context, since the prompt can do without it.
    const auto blocks = attempt(
        [&] { return commitments_block(session.driver) + foundations_block(session.driver); });
    if (!blocks) session.terminal.print("[GRAPH CONTEXT ERROR]: {}", blocks.error().message);
    if (!blocks || blocks->empty()) return "";
    return "\n\n[GRAPH CONTEXT]" + *blocks + "[END GRAPH CONTEXT]\n";
}

void engage(Session& session, const Turn& turn) {
    const auto topic =
        turn.gate_analysis ? turn.gate_analysis->human_category : "theoretical inquiry";
    // Assigns the whole struct, so fields not named here, such as a candidate norm from an earlier
    // exploration, return to their defaults.
    session.exploration = {.active = true, .topic = topic, .depth = 1};
    session.terminal.print("\n[EPISTEMIC EXPLORER ENGAGED]: Topic = {}\n  Depth: 1/{}", topic,
                           MAX_DEPTH);
}

// True means the synthesis has been shown and recorded and the turn is over. Without research
// intent, or when no synthesis comes back, the result is false and the ordinary exchange follows.
bool bring_research(Session& session, std::string_view input) {
    if (!phases::has_research_intent(input)) return false;
    const auto synthesis = phases::run_research_synthesis(input);
    if (!synthesis) return false;
    session.terminal.print("\n[RESEARCH CONTEXT — reference this in the dialogue]\n{0}\n{1}\n{0}",
                           rule("-", 40), *synthesis);
    session.context_buffer.push_back("[RESEARCH CONTEXT]\n" + *synthesis);
    return true;
}

Plan choose_move(Session& session, const Turn& turn) {
    const auto& exploration = session.exploration;
    const auto prompt = fill(
        prompts::epistemic_move,
        {{"topic", text::or_else(exploration.topic, "philosophical inquiry")},
         {"depth", exploration.depth},
         {"max_depth", MAX_DEPTH},
         {"candidate_norm", text::or_else(exploration.candidate_norm, "None yet")},
         {"conversation", text::tail(turn.full_context, 1200)},
         {"concepts", turn.gate_analysis ? text::join(turn.gate_analysis->entities, ", ") : ""},
         {"graph_context", graph_context(session)},
         {"input", turn.user_input}});
    const auto reply = call_llm(prompt, {.max_tokens = 800, .temperature = 0.3});
    const auto answer = safe_atomic_parse(reply);
    // A failed call and an answer that is not a JSON object both end here; the printed message
    // tells them apart.
    if (!answer || !answer->is_object()) {
        session.terminal.print(
            "[EXPLORER CALL A ERROR]: {}",
            reply.failed() ? reply.failure()->message : "Invalid explorer Call A output");
        return {};
    }
    // Upper-casing lets "propose" and "PROPOSE" read alike. A missing or unknown move finds no
    // entry in the table and becomes a Question, while the analysis and norm that came with it are
    // kept.
    const auto move = from_word<Move>(text::upper(json::field(*answer, "move").text_or()));
    const auto* texts = lists::find(MOVES, move, &MoveTexts::move);
    return {.texts = texts ? *texts : MOVES[0],
            .analysis = json::field(*answer, "analysis").plain_or(),
            .norm = text::trim(json::field(*answer, "epistemic_norm").text_or())};
}

// Tells the second call about the norm. One that arrives with a move other than Propose is passed
// on as a mere candidate, and an empty one adds no line.
std::string norm_line(const Plan& plan) {
    if (plan.texts.move == Move::Propose) {
        return fmt::format("\nEpistemic norm identified: \"{}\"", plan.norm);
    }
    return plan.norm.empty() ? "" : fmt::format("\nCandidate norm: \"{}\"", plan.norm);
}

std::string give_voice(Session& session, const Turn& turn, const Plan& plan) {
    const auto topic = text::or_else(session.exploration.topic, "this question");
    const auto prompt =
        fill(prompts::epistemic_voice,
             {{"norm_line", norm_line(plan)},
              {"analysis", plan.analysis},
              {"context", text::curl_apostrophes(text::tail(turn.full_context, 800))},
              {"instruction", plan.texts.instruction}});
    const auto reply = call_llm(prompt, {.use_json = false, .max_tokens = 600, .temperature = 0.4});
    // The exchange survives a failed call by filling the move's own template: a Question on "free
    // will" becomes "What specifically would change your view on free will?".
    if (reply.failed()) {
        session.terminal.print("[EXPLORER CALL B ERROR]: {}", reply.failure()->message);
        return fill(plan.texts.fallback,
                    {{"topic", topic}, {"analysis", plan.analysis}, {"norm", plan.norm}});
    }
    auto words = strip_llm_artifacts(reply.text_or_empty());
    // Each cut works on what the previous one left, so the words end before the earliest marker
    // whatever the table's order. "Why so?\nUser: Because\nMe: No" is reduced to "Why so?".
    for (const auto marker : ROLE_MARKERS) words = text::trim(text::before(words, marker));
    // A reply that began with a marker's line may be empty after the cuts, and the person still
    // needs something to respond to.
    return text::or_else(
        words,
        fmt::format("What is the strongest evidence you have for this position on {}?", topic));
}

// Empty until two turns or fewer remain, so the first note appears at depth MAX_DEPTH - 2 and
// counts "2 turns remaining". The wording depends on whether the exploration serves a moral
// question.
std::string depth_note(const EpistemicExploration& exploration) {
    const int remaining = MAX_DEPTH - exploration.depth;
    if (remaining > 2) return "";
    if (exploration.moral_grounding) {
        return fmt::format("\n\n(Note: {} turns remaining before returning to moral evaluation)",
                           remaining);
    }
    return fmt::format(
        "\n\n(Note: Approaching exploration limit — {} turns remaining before cooldown)",
        remaining);
}

void propose_norm(Session& session, const Turn& turn, const std::string& norm) {
    auto& terminal = session.terminal;
    // Stored before the person answers, so a declined norm still reaches the next choose_move
    // prompt as the candidate. Declining leaves the exploration open.
    session.exploration.candidate_norm = norm;
    terminal.print("\n┌─ EPISTEMIC NORM PROPOSED ────────────────────────────────────\n"
                   "│  \"{}\"\n"
                   "│\n"
                   "│  (Y) Accept — proceed to universalization test\n"
                   "│  (N) Revise — continue the dialogue\n"
                   "└───────────────────────────────────────────────────────────",
                   norm);
    if (!terminal.confirm(">>> ")) return;

    const auto topic = text::or_else(session.exploration.topic, "this question");
    const auto finding = phases::extract_phase_3_epistemic(turn.full_context, norm, topic);
    // Spoken and recorded before the check on tested, because the response matters in both cases:
    // it may be the request to restate the norm.
    terminal.print("\n" + finding.voice_response);
    session.context_buffer.push_back("Explorer: " + finding.voice_response);
    // The person has been asked to restate a norm that was not tested.
    if (!finding.tested) return;

    session.exploration.close();
    upkeep::attempt_norm_promotion(terminal, session.driver, norm, session.exploration.topic,
                                   session.fen_embeddings);
}

}  // namespace

Flow explore_belief(Session& session, Turn& turn) {
    if (turn.classification.classification != phases::UtteranceType::Epistemic ||
        turn.classification.epistemic_tier != phases::EpistemicTier::Exploratory) {
        return Flow::Continue;
    }
    if (!session.exploration.active) engage(session, turn);
    session.terminal.print("[EXPLORER MODE]: Socratic dialogue with read-only graph access...");
    if (bring_research(session, turn.user_input)) return Flow::EndTurn;

    const auto plan = choose_move(session, turn);
    const auto words = give_voice(session, turn, plan);
    session.terminal.print("[{}]", plan.texts.move);
    session.terminal.print(
        reply_block(words + depth_note(session.exploration), 40, "Epistemic Explorer > "));
    // The transcript gets the move and the words but not the depth note, which is for the screen
    // alone.
    session.context_buffer.push_back(fmt::format("Explorer: [{}] {}", plan.texts.move, words));
    // Comes after the reply is shown and recorded, so the person reads the reasoning before being
    // asked to accept the norm.
    if (plan.proposes_norm()) propose_norm(session, turn, plan.norm);
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
