/*
 * Runs one conversation from its opening to the commit, over state kept in
 * session.dialogue_state.org_think: whether the mode is on, the history and the proposals. Start
 * resets that state and stores the opening, a turn adds the person's words and the reply, and
 * close has the whole history reviewed against the graph. Proposals found there stay in the
 * session, and refine and review hand that session to shared functions under ORG_REFLECT_TRACK.
 */
#include "engine/seeding/interview.hpp"
#include "engine/seeding/snapshot.hpp"
#include "engine/think/augmentation.hpp"
#include "support/console.hpp"
#include "support/text.hpp"
#include "web/core/access/sessions.hpp"
#include "web/reflect/proposals.hpp"
#include "web/reflect/routes.hpp"

/// The organisational Reflect: one participant talks about their role in the shared graph. It is
/// held in the session alone, and always begins afresh.
namespace velmora::web::reflect {
namespace {

using engine::PERSON_ROLE;
using engine::PHILOSOPHER_ROLE;

/// `reset` changes nothing: every start is fresh.
ThinkTurnResponse org_think_start(const ActiveDialogue& dialogue, const ThinkStartRequest& req) {
    auto& session = dialogue.session();
    auto& org = session.dialogue_state.org_think;
    const auto driver = get_driver(session.active_db);
    const auto& participant = session.contributor_tag;
    const auto existing = engine::seeding::get_existing_nodes(participant, driver);
    // Drops the earlier history and proposals, but only once the graph has been read, so a failure
    // there leaves the old conversation as it was.
    org = {.in_org_think_mode = true};
    const auto opening = engine::seeding::run_org_think_turn("", {}, participant, existing);
    org.history = {{PHILOSOPHER_ROLE, opening}};
    return {.session_id = req.session_id, .response = opening, .phase = ThinkPhase::Think};
}

/// The reply keeps the model's closing marker, for the page to act on.
ThinkTurnResponse org_think_turn(const ActiveDialogue& dialogue, const ThinkTurnRequest& req) {
    auto& session = dialogue.session();
    auto& org = session.dialogue_state.org_think;
    ThinkTurnResponse answer{.session_id = req.session_id, .phase = ThinkPhase::Think};
    if (!org.in_org_think_mode) {
        answer.response = "Not in Org Reflect — call POST /explore/org-think/start first.";
        return answer;
    }
    const auto input = text::trim(req.input);
    // The person's words go in before the call, so the history handed over already ends with this
    // input. After the opening and one turn it holds three entries: opening, input, reply.
    org.history.push_back({PERSON_ROLE, input});
    answer.response =
        engine::seeding::run_org_think_turn(input, org.history, session.contributor_tag);
    org.history.push_back({PHILOSOPHER_ROLE, answer.response});
    return answer;
}

ThinkTurnResponse org_think_close(const ActiveDialogue& dialogue, const ThinkCloseRequest& req) {
    auto& session = dialogue.session();
    auto& org = session.dialogue_state.org_think;
    const auto& participant = session.contributor_tag;
    const auto driver = get_driver(session.active_db);
    ThinkTurnResponse answer{.session_id = req.session_id, .phase = ThinkPhase::Done};
    if (org.history.empty()) {
        org.in_org_think_mode = false;
        answer.response = "No conversation to review.";
        return answer;
    }
    auto review = engine::think::run_org_graph_augmentation_react(org.history, driver, participant,
                                                                  participant);
    // A review that broke off still counts if it found proposals. Without them the return comes
    // before the mode is switched off, so the conversation can go on and be closed again.
    if (review.failure) {
        console::line("[ORG THINK CLOSE] the review broke off: {}", review.failure->message);
        if (review.proposals.empty()) return unreviewed(req.session_id);
    }
    org.proposals = std::move(review.proposals);
    org.in_org_think_mode = false;
    if (org.proposals.empty()) {
        answer.response =
            "The conversation didn't surface anything new relative to your current graph. You can "
            "keep exploring or visit My Commitments to add things directly.";
        return answer;
    }
    answer.phase = ThinkPhase::Review;
    // This is a copy; the session keeps its own for the refine and review calls that may follow.
    answer.proposals = org.proposals;
    return answer;
}

ThinkTurnResponse org_think_refine(const ActiveDialogue& dialogue, const ThinkRefineRequest& req) {
    return refine_proposals(dialogue.session(), ORG_REFLECT_TRACK, req.request);
}

// The request is not read, hence the unnamed parameter: calling this route is itself the commit.
ThinkTurnResponse org_think_review(const ActiveDialogue& dialogue, const ThinkReviewRequest&) {
    return commit_proposals(dialogue.session(), ORG_REFLECT_TRACK);
}

}  // namespace

void add_org_think_routes(http::Router& router) {
    router.post("/explore/org-think/start", org_think_start);
    router.post("/explore/org-think/turn", org_think_turn);
    router.post("/explore/org-think/close", org_think_close);
    router.post("/explore/org-think/refine", org_think_refine);
    router.post("/explore/org-think/review", org_think_review);
}

}  // namespace velmora::web::reflect
