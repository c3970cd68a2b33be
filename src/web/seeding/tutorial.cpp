/*
 * Walks a participant through the Boughs one question at a time and writes each answer to the
 * graph as a Branch. The whole position lies in the `TutorialState` that the caller passes in: the
 * step, the index of the Bough asked about, the count of Branches and whether the tutorial is
 * complete. A turn first deals with a finished or unopened tutorial, then with the two command
 * words and empty input, and takes what is left as an answer. Only `move_on` steps to the next
 * Bough, and an answer reaches it after its write has succeeded.
 */
#include "web/seeding/tutorial.hpp"

#include <array>

#include "engine/foundation/end_labels.hpp"
#include "engine/seeding/graph_write.hpp"
#include "http/message.hpp"
#include "physics/ends.hpp"
#include "support/text.hpp"
#include "web/core/access/write_guard.hpp"

namespace velmora::web::seeding {
namespace {

using sessions::TutorialState;
using sessions::TutorialStep;

constexpr std::size_t NAME_LENGTH = 60;

/// One line on the domain of each Bough, in the order of the manifold.
constexpr std::array<std::string_view, physics::PILLAR_COUNT> DOMAINS{{
    "health, energy and the care of the body.",
    "public life, fairness and the rules people live under together.",
    "keeping to the principles you have chosen, when it costs you.",
    "honest exchange: discussion, disagreement and working things out together.",
    "looking after particular people: family, friends, those in your charge.",
    "building a skill or craft until it becomes second nature.",
    "making, noticing and enjoying beauty.",
    "learning, inquiry and the effort to understand.",
}};

// `bough` indexes both the ids and the domain lines, so it must be below `PILLAR_COUNT`; the text
// counts from one, so index 0 reads "Bough 1 of 8".
std::string question(std::size_t bough) {
    return fmt::format("Bough {} of {}: {} — {}\nWhat do you care about or work toward here?",
                       bough + 1, physics::PILLAR_COUNT,
                       engine::end_label(physics::BOUGH_IDS[bough], engine::LabelStyle::Title),
                       DOMAINS[bough]);
}

// Only the input is lowered, so `word` must be given in lower case. The whole input has to match:
// "SKIP" is the command, while "skip this one" is an answer.
bool is_word(std::string_view input, std::string_view word) {
    return text::lower(input) == word;
}

/// Asks about the next Bough, or completes the tutorial after the last.
std::string move_on(TutorialState& state) {
    state.tutorial_sub_state = TutorialStep::Bough;
    // From index 6 this goes to 7 and asks about the eighth Bough; from 7 it goes to 8, which is
    // no index any more, and the tutorial completes.
    if (++state.tutorial_bough_idx < physics::PILLAR_COUNT)
        return question(state.tutorial_bough_idx);
    state.tutorial_sub_state = TutorialStep::Complete;
    state.tutorial_complete = true;
    return fmt::format("That was the last Bough: the tutorial is complete, with {} Branch(es) in "
                       "your graph.",
                       state.tutorial_branch_count);
}

engine::seeding::Candidate branch_of(std::string_view answer, std::string_view bough) {
    engine::seeding::Candidate candidate;
    // The name is the first line, cut to 60 and trimmed again, because the cut may fall just after
    // a space. The answer must not be empty; the description keeps it whole, further lines
    // included.
    candidate.name = text::trim(text::head(text::trim(text::lines(answer).front()), NAME_LENGTH));
    candidate.description = std::string(answer);
    candidate.basal_connections = {std::string(bough)};
    return candidate;
}

TutorialReply answer_bough(TutorialState& state, const graph_store::KuzuDriver& driver,
                           const TutorialTurn& turn) {
    const auto bough = physics::BOUGH_IDS[state.tutorial_bough_idx];
    const auto branch = branch_of(turn.input, bough);
    const auto label = engine::end_label(bough, engine::LabelStyle::Title);
    // Demo mode returns before the write guard and leaves the Branch count alone, yet moves on
    // like a real answer.
    if (turn.demo_mode) {
        const auto would = fmt::format("Demo mode: this would have added the Branch \"{}\" under "
                                       "{}. Nothing was written.",
                                       *branch.name, label);
        return {would + "\n\n" + move_on(state)};
    }
    assert_org_writable(turn.session, driver);
    const auto contributor = turn.session.is_organization() ? turn.session.contributor_tag : "";
    const auto summary = engine::seeding::run_e2_graph_write(
        {branch}, engine::seeding::make_session_tag(), driver, contributor);
    // An updated node counts as written just like a new one. With none written, an error means
    // failure, and no error means that the graph already had such a Branch. If something was
    // written, errors beside it do not stop the turn.
    const int written = summary.nodes_created + summary.nodes_updated;
    if (written == 0 && summary.errors > 0) {
        throw http::HttpError(500,
                              fmt::format("The Branch \"{}\" could not be written.", *branch.name));
    }
    if (written == 0) {
        const auto known =
            fmt::format("A Branch like \"{}\" is already in your graph.", *branch.name);
        return {known + "\n\n" + move_on(state)};
    }
    state.tutorial_branch_count += written;
    // When no node was created, as after a mere update, the id of the earlier Branch stays.
    if (!summary.created_nodes.empty()) {
        state.tutorial_current_branch_id = summary.created_nodes.front().id;
    }
    const auto added = fmt::format("Added the Branch \"{}\" under {}.", *branch.name, label);
    return {.response = added + "\n\n" + move_on(state), .nodes_written = written};
}

}  // namespace

std::string tutorial_opening() {
    return fmt::format(
        "Welcome to the tutorial. Your graph grows from eight Boughs, the domains in which your "
        "ends take shape. We will walk them in the manifold's order, {}, with one question each; "
        "each answer becomes a Branch under its Bough. Say \"skip\" to pass a Bough and \"done\" "
        "to "
        "end the tutorial. Send anything to begin.",
        engine::end_labels(physics::BOUGH_IDS, engine::LabelStyle::Title));
}

TutorialReply run_tutorial_turn(TutorialState& state, const graph_store::KuzuDriver& driver,
                                const TutorialTurn& turn) {
    // This has to come first: after the last Bough the index is 8, and asking or answering with it
    // would read past the end of the Bough arrays.
    if (state.tutorial_complete) {
        return {
            .response = "The tutorial is complete. Start it again to walk the Boughs once more.",
            .tutorial_complete = true};
    }
    // The first message only opens the walk and its text is not looked at, so even "done" brings
    // the first question here.
    if (state.tutorial_sub_state == TutorialStep::Intro) {
        state.tutorial_sub_state = TutorialStep::Bough;
        state.tutorial_bough_idx = 0;
        return {question(0)};
    }
    if (is_word(turn.input, "done")) {
        state.tutorial_sub_state = TutorialStep::Complete;
        state.tutorial_complete = true;
        return {.response = fmt::format("Tutorial ended, with {} Branch(es) in your graph.",
                                        state.tutorial_branch_count),
                .tutorial_complete = true};
    }
    // Members in braces are initialised from left to right, so `move_on` has already run when the
    // flag is read, and skipping the last Bough reports the tutorial as complete.
    if (is_word(turn.input, "skip"))
        return {.response = move_on(state), .tutorial_complete = state.tutorial_complete};
    if (turn.input.empty()) return {question(state.tutorial_bough_idx)};
    auto reply = answer_bough(state, driver, turn);
    reply.tutorial_complete = state.tutorial_complete;
    return reply;
}

}  // namespace velmora::web::seeding
