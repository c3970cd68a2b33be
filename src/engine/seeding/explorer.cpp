/*
 * Drives one exploration as a state machine whose phase decides which step may be called. `start`
 * opens the interview, `answer` extends the narrative, `distil` turns it into candidates, `review`
 * walks through them by `index_`, and `write` stores the approved ones. The phase moves on only
 * after the work of a step has succeeded, so a failed distillation or write can be tried again.
 * What differs between terminal and browser is held in `rules_`.
 */
#include "engine/seeding/explorer.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/seeding/distillation.hpp"
#include "engine/seeding/graph_write.hpp"
#include "engine/seeding/refinement.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::seeding {
namespace {

/// The person must have approved this many one by one before they may approve the rest unseen.
constexpr std::size_t APPROVALS_BEFORE_ALL = 2;

struct MenuDepth {
    std::string_view choice;
    int limit;
};
constexpr std::array<MenuDepth, 3> MENU_DEPTHS{{{"1", 8}, {"2", 11}, {"3", 14}}};

struct WebDepth {
    int level;
    int limit;
    DepthMode mode;
};
constexpr std::array<WebDepth, 3> WEB_DEPTHS{{
    {1, 8, DepthMode::Quick},
    {2, 9, DepthMode::Standard},
    {3, 11, DepthMode::Deep},
}};
// For a level outside the table. Its own `level` stays 0 and is not read.
constexpr WebDepth OTHER_WEB_DEPTH{.limit = 11, .mode = DepthMode::Standard};

// The whole input must match, apart from case and outer spaces: " Done " is a command, but "done
// with that" is an answer.
bool is_command(std::string_view input, text::Phrases words) {
    return text::equals_any(text::lower(text::trim(input)), words);
}

}  // namespace

ExplorerRules terminal_rules(std::string_view depth_choice) {
    const auto* depth = lists::find(MENU_DEPTHS, depth_choice, &MenuDepth::choice);
    return {.max_answers = depth ? depth->limit : settings::current().e1_max_exchanges};
}

ExplorerRules web_rules(int depth_level) {
    const auto* listed = lists::find(WEB_DEPTHS, depth_level, &WebDepth::level);
    // Level 1 announces 8 exchanges and so allows 7 answers. Level 4 is not listed and gets 11 and
    // 10.
    const auto& depth = listed ? *listed : OTHER_WEB_DEPTH;
    // Here the opening question counts as an exchange.
    return {.max_answers = depth.limit - 1,
            .depth_mode = depth.mode,
            .announced_limit = depth.limit,
            .asks_about_organization = true,
            .writes_when_stopped = true};
}

// The reset comes first, so no argument may refer to this explorer's own state, such as the string
// behind `contributor_id()`.
std::string Explorer::start(const graph_store::KuzuDriver& driver, const ExplorerRules& rules,
                            Track track, std::string_view contributor_tag) {
    *this = {};
    rules_ = rules;
    if (track == Track::Organization) {
        about_organization_ = rules.asks_about_organization;
        contributor_id_ = contributor_tag;
    }
    // Built after the track is settled, because `contributor_id_` selects the existing nodes. On
    // the individual track it is empty, and the tag serves only as the person's name.
    interview_ = {.name = std::string(contributor_tag),
                  .existing_nodes = get_existing_nodes(contributor_id_, driver),
                  .depth_mode = rules.depth_mode,
                  .e1_limit = rules.announced_limit};
    auto opening = speak("");
    // Set last: if the opening question throws, the explorer stays in Done.
    phase_ = ExplorerPhase::Interview;
    return std::move(opening.text);
}

InterviewStep Explorer::answer(std::string_view input) {
    using enum InterviewStep::Outcome;
    require(ExplorerPhase::Interview);
    if (is_command(input, {"done", "/done"})) {
        abandon();
        return {Stopped};
    }
    // The phase stays Interview, because `distil` requires it. No answer needs to have been given.
    if (is_command(input, {"ready", "/ready"})) return {Collected};

    // Added before `speak`, so that the count passed to the turn includes this answer. The limit
    // check below relies on it too: with a limit of 7, the seventh answer closes the interview
    // whatever the model says.
    narrative_.push_back({USER_ROLE, std::string(input)});
    auto reply = speak(input);
    const bool complete = reply.complete || answers_given() >= rules_.max_answers;
    return {complete ? Collected : Continues, std::move(reply.text)};
}

Result<std::size_t> Explorer::distil() {
    require(ExplorerPhase::Interview);
    session_tag_ = make_session_tag();
    auto distilled = run_e2_distillation(narrative_, interview_.existing_nodes, contributor_id_);
    // Returning here leaves the phase and the earlier candidates as they were.
    if (!distilled) return distilled.error();
    candidates_ = *std::move(distilled);
    index_ = 0;
    approved_.clear();
    phase_ = candidates_.empty() ? ExplorerPhase::Done : ExplorerPhase::Review;
    return total();
}

ReviewStep Explorer::review(std::string_view input) {
    require(ExplorerPhase::Review);
    // The order of these checks matters. Stopping works even when no candidate is left. The next
    // check then keeps the later branches from calling `current()` past the end, and lets a failed
    // `write` be repeated. "approve all" given too early matches no command and goes to `refine`
    // as a remark.
    if (is_command(input, {"done", "exit", "/done", "/exit"})) return stop();
    if (index_ == total()) return {.move = ReviewStep::Move::Concluded, .finished = true};
    if (is_command(input, {"approve all", "approveall"}) &&
        approved_.size() >= APPROVALS_BEFORE_ALL) {
        return approve_rest();
    }
    if (is_command(input, {"y", "yes", "approve"})) return approve();
    if (is_command(input, {"skip"})) return skip();
    return refine(input);
}

std::optional<WriteSummary> Explorer::write(const graph_store::KuzuDriver& driver) {
    require(ExplorerPhase::Review);
    std::optional<WriteSummary> summary;
    if (!approved_.empty()) {
        summary = run_e2_graph_write(approved_, session_tag_, driver, contributor_id_);
        const bool wrote = summary->nodes_created + summary->nodes_updated > 0;
        // Only a write with errors and no success keeps the review open. One Branch created and
        // one failed ends it, and so do duplicates alone.
        if (!wrote && summary->errors > 0) return summary;
    }
    phase_ = ExplorerPhase::Done;
    return summary;
}

int Explorer::answers_given() const {
    return static_cast<int>(
        std::ranges::count(narrative_, std::string_view(USER_ROLE), &Message::role));
}

void Explorer::require(ExplorerPhase phase) const {
    if (phase_ == phase) return;
    throw std::logic_error(fmt::format("the explorer is in {}, not in {}", phase_, phase));
}

ExplorerReply Explorer::speak(std::string_view input) {
    const auto turn = about_organization_ ? run_org_explorer_turn : run_explorer_turn;
    auto reply = turn(input, narrative_, answers_given(), interview_);
    // Kept so that the next turn sees the question. It has the explorer's role, so `answers_given`
    // does not count it.
    narrative_.push_back({EXPLORER_ROLE, reply.text});
    return reply;
}

ReviewStep Explorer::stop() {
    // The phase stays Review here, since `write` still has to follow.
    if (rules_.writes_when_stopped && !approved_.empty()) {
        return {.move = ReviewStep::Move::Concluded, .finished = true};
    }
    abandon();
    return {.move = ReviewStep::Move::Left};
}

ReviewStep Explorer::approve() {
    approved_.push_back(current());
    const bool finished = ++index_ == total();
    // True for one approval at most, as the list grows by one each time. With two candidates in
    // all, the second approval finishes the review and unlocks nothing.
    return {.move = ReviewStep::Move::Approved,
            .finished = finished,
            .unlocked_approve_all = !finished && approved_.size() == APPROVALS_BEFORE_ALL};
}

ReviewStep Explorer::approve_rest() {
    for (; index_ < total(); ++index_) approved_.push_back(current());
    return {.move = ReviewStep::Move::Concluded, .finished = true};
}

ReviewStep Explorer::skip() {
    // Copied before `index_` moves on, after which `current()` would be the next candidate or
    // throw.
    auto name = current().name.value_or("");
    return {.move = ReviewStep::Move::Skipped,
            .finished = ++index_ == total(),
            .skipped_name = std::move(name)};
}

ReviewStep Explorer::refine(std::string_view remark) {
    auto [reply, refined] = run_e2_refinement_turn(current(), remark, render_narrative(narrative_));
    // Replaces the candidate in place and leaves `index_` alone, so the refined one is reviewed
    // next. The remark does not enter the narrative.
    candidates_[index_] = std::move(refined);
    return {.move = ReviewStep::Move::Refined, .reply = std::move(reply)};
}

}  // namespace velmora::engine::seeding
