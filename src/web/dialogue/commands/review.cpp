/*
 * Lets a contributor accept or contest the ends attributed to them, and runs the audit that
 * suggests ends a case may lack. Accepting and contesting share one path: the ends still awaiting
 * review are fetched, matched against the session's numbered list, written one at a time and
 * reported line by line. The numbered list lives in the dialogue state and carries over from one
 * command to the next. The audit keeps its own state there too: an open question holding the
 * suggestions, and a flag saying that it has run.
 */
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/groups/attributed_ends.hpp"
#include "engine/groups/completeness.hpp"
#include "engine/groups/group_brief.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/dialogue/commands/command.hpp"
#include "web/dialogue/organisation.hpp"
#include "web/dialogue/suggested_ends.hpp"

namespace velmora::web::dialogue::commands {
namespace {

namespace groups = engine::groups;

using Ends = std::vector<groups::AttributedEnd>;

/// In the order typed, each once.
Ends selected(const Ends& numbered, std::string_view selection) {
    if (text::equals_any(text::lower(selection), {"", "all"})) return numbered;
    Ends chosen;
    for (const auto number : numbers_in(selection)) {
        // Typed numbers start at 1 and the index at 0. With three ends, "3 9" picks index 2 and
        // passes over 9.
        if (number >= 1 && number <= std::ssize(numbered)) chosen.push_back(numbered[number - 1]);
    }
    return chosen;
}

/// The list is shown once and a review cannot be undone, so an end keeps its number for the whole
/// session, and later ends join the list only when it has nothing left to review.
template <class Write>
TurnResponse review(const Command& command, std::string_view done, Write write) {
    const auto awaiting =
        groups::get_attributed_ends_for_contributor(command.driver, command.session.contributor_tag)
            .value();
    if (awaiting.empty()) return command.reply("No attributed ends awaiting review.");
    const auto awaits = [&](const groups::AttributedEnd& end) {
        return lists::contains(awaiting, end.id, &groups::AttributedEnd::id);
    };
    auto& numbered = command.session.dialogue_state.pending_review_ends;
    // True for an empty list as well, so the first review fills it. Appending keeps the old
    // numbers valid: once ends 1 to 3 are reviewed, two new ones become 4 and 5.
    if (std::ranges::none_of(numbered, awaits)) lists::append(numbered, awaiting);

    // The numbered list still holds ends reviewed earlier. Without this filter, "all" would write
    // those a second time.
    const auto chosen = lists::filter(selected(numbered, command.args), awaits);
    // A failed write becomes its own line of the reply, and the ends after it are still written.
    const auto outcomes = text::join(chosen, "\n", [&](const auto& end) {
        const Status written = write(end);
        if (written) return fmt::format("{}{}", done, end.name);
        return fmt::format("{}{}: {}", REVIEW_ERROR, end.name, written.error().message);
    });
    return command.reply(text::or_else(outcomes, "No matching ends found."));
}

}  // namespace

TurnResponse accept_ends(const Command& command) {
    return review(command, "Accepted: ", [&](const groups::AttributedEnd& end) {
        return groups::accept_attributed_end(command.driver, end.id, end.node_type);
    });
}

TurnResponse contest_ends(const Command& command) {
    return review(command, "Contested: ", [&](const groups::AttributedEnd& end) {
        return groups::contest_attributed_end(command.driver, end.id, end.node_type,
                                              command.session.contributor_tag);
    });
}

TurnResponse audit_completeness(const Command& command) {
    auto& session = command.session;
    auto& state = session.dialogue_state;
    if (session.case_context.empty()) {
        return command.reply("No case context loaded. Complete the briefing first.");
    }

    auto proposals = state.questions.get<sessions::SuggestedEnds>()
                         .value_or(sessions::SuggestedEnds{})
                         .proposals;
    // Suggestions still open are offered again without a new audit, even once the flag is set.
    if (proposals.empty()) {
        if (state.gca_completed) {
            return command.reply(
                "Graph completeness audit is complete for this session. No further suggestions are "
                "available.\nAdd ends manually via the Explorer tab or /add if needed.");
        }
        proposals = groups::run_graph_completeness_audit(session.case_context, command.driver,
                                                         proposer_name(session))
                        .value();
        // Set even when the audit finds nothing, so the next call gets the completed message above
        // and not another run.
        state.gca_completed = true;
    }
    if (proposals.empty()) {
        return command.reply("Graph completeness audit: no gaps found. All parties appear to have "
                             "declared interests covering the relevant domains.");
    }
    return command.reply(
        offer_suggested_ends(session,
                             "Graph completeness audit — AI-suggested ends (not yet in "
                             "graph).\nThese were inferred from the case description, not declared "
                             "by the parties.\nReview carefully before adding any to the graph.\n",
                             proposals));
}

}  // namespace velmora::web::dialogue::commands
