/*
 * Composes the text that greets a contributor when a session opens, and picks a fixed sentence as
 * the suggested next step. `compose_opening_brief` runs the track's opening and then the
 * attribution notice, each in an attempt of its own, so that one can fail without losing the
 * other. Both also write to the session: the context or case text, the question now being asked,
 * and the ends awaiting review. The suggestion is worked out separately and does not touch the
 * session.
 */
#include "web/opening/brief.hpp"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "engine/groups/briefing.hpp"
#include "engine/groups/group_brief.hpp"
#include "engine/groups/notifications.hpp"
#include "engine/groups/org_graph.hpp"
#include "engine/manifold/pulse.hpp"
#include "engine/verdict/briefs.hpp"
#include "graph_store/leaves.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/opening/prompts.hpp"

namespace velmora::web::opening {
namespace {

namespace groups = engine::groups;

using graph_store::KuzuDriver;
using sessions::VelmoraSession;

// The context block is set first, so the session keeps it even if the morning brief then throws
// and the opening text is left out.
std::string personal_opening(VelmoraSession& session, const KuzuDriver& driver) {
    session.dialogue_state.context_block =
        engine::verdict::generate_unified_context_block(driver).value_or("");
    return engine::verdict::generate_morning_brief(driver).value_or("");
}

std::string organization_opening(VelmoraSession& session, const KuzuDriver& driver) {
    const auto& tag = session.contributor_tag;
    // An incomplete graph gives no opening text, and neither the case context nor a pending
    // question is set.
    if (!groups::audit_org_graph_completeness(driver, tag).ok()) return "";

    const auto on_record = groups::load_group_brief(driver).value();
    // Only a contributor listed on the group's brief skips the elicitation. Anyone else is still
    // questioned, even when a brief exists.
    if (on_record && lists::contains(on_record->contributors, tag)) {
        session.case_context = on_record->content;
        return "Your briefing is already on record. The consolidated group brief has been loaded. "
               "Describe the proposed action or policy and I’ll begin the rights analysis. (Type "
               "/audit if you want to check whether the graph is missing any party’s declared "
               "interests before running the analysis.)";
    }

    auto graph = groups::format_org_graph_for_briefing(driver, tag);
    // The contributor is not on the existing brief, so its content is added to the graph text and
    // the elicitation can take account of it.
    if (on_record)
        graph = fill(prompts::existing_brief, {{"graph", graph}, {"brief", on_record->content}});
    auto question = groups::run_briefing_elicitation_turn("", "", graph).value();
    // Noted only once the question's text is there: if the turn throws, the session is not left
    // waiting for an answer to a question that nobody saw.
    session.dialogue_state.questions.ask(sessions::Briefing{});
    return question;
}

std::vector<std::string> notification_lines(
    const std::vector<groups::PendingNotification>& pending) {
    if (pending.empty()) return {};
    std::vector<std::string> lines{"NOTIFICATIONS:"};
    for (const auto& notification : pending) lines.push_back("  ⚠️  " + notification.message);
    // An empty last line, which leaves a gap before the attributed ends when all the lines are
    // joined.
    lines.emplace_back();
    return lines;
}

std::vector<std::string> review_lines(const std::vector<groups::AttributedEnd>& ends) {
    if (ends.empty()) return {};
    std::vector lines{fmt::format(
        "ENDS ATTRIBUTED TO YOU ({}):\nAnother contributor attributed the following ends to you "
        "during a prior session. Please review and accept or contest each one.\n",
        ends.size())};
    // Numbers start at 1 and follow the order of `ends`, which `attribution_notice` saves in the
    // session unchanged: the end at index 1 is shown as 2. Sorting or filtering here alone would
    // break that match.
    for (int number = 1; const auto& end : ends) {
        lines.push_back(fmt::format("  {}. [{}] {} (attributed by: {})\n     {}", number++,
                                    end.node_type, end.name, end.attributed_by, end.desc_text));
    }
    lines.push_back("\nReply ‘accept all’, ‘contest all’, or handle individually via /accept <n> "
                    "or /contest <n>.");
    return lines;
}

// Reads both lists before changing anything, so a failed read throws while the session's review
// list and the notifications are still as they were.
std::string attribution_notice(VelmoraSession& session, const KuzuDriver& driver) {
    const auto& tag = session.contributor_tag;
    if (tag.empty()) return "";
    const auto ends = groups::get_attributed_ends_for_contributor(driver, tag).value();
    const auto notifications = groups::get_pending_notifications(driver, tag).value();

    auto lines = notification_lines(notifications);
    lists::append(lines, review_lines(ends));
    // Assigned even when there are no ends, so a list from an earlier call does not linger.
    session.dialogue_state.pending_review_ends = ends;
    // Done after the lines are built, since a notification marked as seen would not be pending the
    // next time.
    if (!notifications.empty()) groups::mark_notifications_seen(driver, notifications);
    return text::join(lines, "\n");
}

bool has_active_leaf(const KuzuDriver& driver) {
    return !graph_store::active_leaves(driver).empty();
}

bool ended_on_a_veto(const KuzuDriver& driver) {
    return engine::manifold::latest_standing_verdict(driver) == engine::Verdict::HardVeto;
}

// The empty graph is tested first, so a contributor with no active leaf is sent to build one even
// if the last verdict was a veto.
std::string personal_suggestion(const KuzuDriver& driver) {
    if (!has_active_leaf(driver)) {
        return "Your graph is empty. Go to the Build tab to map your commitments — the Decide "
               "functions draw their data from there.";
    }
    if (ended_on_a_veto(driver)) {
        return "Your last session ended with a hard veto. Examine the reasoning using Path B in "
               "the Test tab, or begin a new maxim.";
    }
    return "Your graph has active projects. Start a maxim in the Test tab, or compare options in "
           "the Decide panel.";
}

}  // namespace

std::string compose_opening_brief(VelmoraSession& session, const KuzuDriver& driver) {
    const auto open = session.is_organization() ? organization_opening : personal_opening;
    const auto opening = attempt_aloud("[SESSION]: Opening message skipped — ", [&] {
                             return open(session, driver);
                         }).value_or("");
    const auto notice = attempt_aloud("[SESSION]: Attribution surface failed — ", [&] {
                            return attribution_notice(session, driver);
                        }).value_or("");
    // The divider appears only between two texts that are both there. If either is empty, the
    // other stands alone, and if both are, the result is empty.
    return notice + (notice.empty() || opening.empty() ? "" : "\n\n---\n\n") + opening;
}

std::string compute_session_suggestion(const KuzuDriver& driver, engine::Track track) {
    // This answer needs nothing from the graph, so it is given even when the graph cannot be read.
    if (track == engine::Track::Organization) {
        return "Ready. Describe the proposed action or policy to begin the rights analysis.";
    }
    return attempt([&] { return personal_suggestion(driver); }).value_or("");
}

}  // namespace velmora::web::opening
