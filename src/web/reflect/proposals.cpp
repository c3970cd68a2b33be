/*
 * Revises the proposals pending in a session by one model call, and writes them to the graph when
 * the person agrees. Both operations reach the session only through the accessors of the
 * ProposalTrack they are given, so the same code serves each row defined here. The pending list is
 * the state they share: a refinement replaces it whole or leaves it alone, and a commit empties it
 * only after the graph write has come back with something other than plain failure. A commit that
 * finds the list empty just closes the conversation.
 */
#include "web/reflect/proposals.hpp"

#include <cctype>

#include <fmt/format.h>

#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/seeding/graph_write.hpp"
#include "physics/ends.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/write_guard.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/reflect/prompts.hpp"

namespace velmora::web::reflect {
namespace {

using engine::seeding::Candidate;
using sessions::DialogueState;

std::string listing_of(const std::vector<Candidate>& proposals) {
    std::vector<std::string> lines;
    for (const auto& proposal : proposals) {
        // The size is read before the push, so numbering starts at 1. A proposal with two
        // connections comes out as: 1. "Honesty": Tell the truth [domains: a, b].
        lines.push_back(fmt::format("{}. \"{}\": {} [domains: {}]", lines.size() + 1,
                                    proposal.name.value_or(""), proposal.description.value_or(""),
                                    text::join(proposal.basal_connections, ", ")));
    }
    return text::join(lines, "\n");
}

/// A proposal that the commit can write: named, and wired to a Bough.
std::optional<Candidate> sound_proposal(const Json& item) {
    if (!item.is_object()) return std::nullopt;
    auto proposal = engine::seeding::read_candidate(item);
    if (text::is_blank(proposal.name.value_or(""))) return std::nullopt;
    // Only the first connection has to be a Bough; later ones are not checked here. The test for
    // an empty list must come first, since indexing one is undefined.
    if (proposal.basal_connections.empty() || !physics::is_bough(proposal.basal_connections[0]))
        return std::nullopt;
    return proposal;
}

/// All of them, or nothing when one of them is not sound.
std::optional<std::vector<Candidate>> sound_proposals(const std::vector<Json>& items,
                                                      std::string_view error_tag) {
    std::vector<Candidate> proposals;
    for (const auto& item : items) {
        auto proposal = sound_proposal(item);
        // Passing on just the sound items would let refine_proposals put a shorter list in place
        // of the pending one, and a commitment would vanish without the person asking for it.
        if (!proposal) {
            console::line("[{} PARSE ERROR]: a revised proposal has no name or no Bough; the "
                          "earlier list stays",
                          error_tag);
            return std::nullopt;
        }
        proposals.push_back(std::move(*proposal));
    }
    return proposals;
}

// Puts the numbered listing and the person's words into one prompt and reads the reply back as a
// complete new list, not as a set of changes. The caller gets nothing if the reply is no array, is
// an empty one or holds an unsound item.
std::optional<std::vector<Candidate>> revised_proposals(const std::vector<Candidate>& pending,
                                                        std::string_view request,
                                                        std::string_view error_tag) {
    const auto prompt =
        fill(prompts::refine_proposals, {{"listing", listing_of(pending)}, {"request", request}});
    const auto reply = engine::call_llm(prompt, {.use_json = true,
                                                 .call_type = engine::CallType::Light,
                                                 .max_tokens = 600,
                                                 .temperature = 0.1,
                                                 .thinking = engine::Thinking::None});
    const auto items = parse_llm_json_array(reply, error_tag);
    // An empty array counts as no revision, so a refinement can never empty the pending list.
    if (!items || items->empty()) return std::nullopt;
    return sound_proposals(*items, error_tag);
}

/// Letters and digits of the contributor, and the time, so that two commits name Branches apart.
std::string session_tag(std::string_view contributor, std::string_view fallback) {
    std::string prefix;
    for (const char c : text::lower(contributor.empty() ? fallback : contributor)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) prefix += c;
    }
    const auto seconds = std::to_string(clock::now_ms() / 1000);
    // At most twelve characters of the name and the last six digits of the time in seconds.
    // "Ana-Maria" at 1700000123456 ms gives "anamaria" and "000123", so "anamaria000123".
    return prefix.substr(0, 12) + seconds.substr(seconds.size() > 6 ? seconds.size() - 6 : 0);
}

// The ending has to bring its own leading space. A count of 1 gives "Added 1 commitment to your
// graph.", a count of 2 "Added 2 commitments to your graph."
std::string summary_of(int written, std::string_view summary_end) {
    return fmt::format("Added {} commitment{}{}", written, written == 1 ? "" : "s", summary_end);
}

}  // namespace

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// the row. Each returns a reference into the state it is passed, so assigning through it changes
// the session itself.
const ProposalTrack REFLECT_TRACK{
    .open = [](DialogueState& state) -> bool& { return state.think.in_think_mode; },
    .history = [](DialogueState& state) -> engine::Transcript& { return state.think.history; },
    .proposals = [](DialogueState& state) -> std::vector<Candidate>& {
        return state.think.proposals;
    },
    .refine_tag = "THINK REFINE",
    .tag_prefix = "think",
    .summary_end = " to your graph. You can fine-tune anything from the My Graph page.",
};

// Works on org_think alone, so neither track can overwrite the proposals or the history of the
// other.
const ProposalTrack ORG_REFLECT_TRACK{
    .open = [](DialogueState& state) -> bool& { return state.org_think.in_org_think_mode; },
    .history = [](DialogueState& state) -> engine::Transcript& { return state.org_think.history; },
    .proposals = [](DialogueState& state) -> std::vector<Candidate>& {
        return state.org_think.proposals;
    },
    .refine_tag = "ORG THINK REFINE",
    .tag_prefix = "orgthink",
    .summary_end = " to your section of the graph. You can fine-tune anything from My Commitments.",
};

std::optional<std::vector<Json>> parse_llm_json_array(const inference::Reply& raw,
                                                      std::string_view error_tag) {
    auto parsed = engine::safe_atomic_parse(raw);
    if (parsed && parsed->is_array()) return parsed->get<std::vector<Json>>();
    console::line("[{} PARSE ERROR]: could not extract a JSON array from LLM response", error_tag);
    return std::nullopt;
}

ThinkTurnResponse refine_proposals(sessions::VelmoraSession& session, const ProposalTrack& track,
                                   std::string_view request) {
    auto& pending = track.proposals(session.dialogue_state);
    ThinkTurnResponse answer{.session_id = session.session_id, .phase = ThinkPhase::Review};
    if (pending.empty()) {
        answer.response = "No proposals to refine.";
        // Sets a list that is present but empty, so the answer still carries one.
        answer.proposals.emplace();
        return answer;
    }
    const auto revised = attempt_aloud(fmt::format("[{} ERROR]: ", track.refine_tag), [&] {
        return revised_proposals(pending, request, track.refine_tag);
    });
    // Two layers have to hold before the double dereference: the outer says that the attempt went
    // through, the inner that the reply held a usable list. If either is missing, the answer below
    // simply repeats the earlier proposals.
    if (revised && *revised) pending = std::move(**revised);
    answer.proposals = pending;
    return answer;
}

// Changes nothing in the session, so a caller must return it before clearing or archiving
// anything, as think_close does.
ThinkTurnResponse unreviewed(std::string session_id) {
    return {.session_id = std::move(session_id),
            .response = "I couldn't review this conversation just now, so it stays open. Close it "
                        "again to try once more.",
            .phase = ThinkPhase::Think};
}

ThinkTurnResponse commit_proposals(sessions::VelmoraSession& session, const ProposalTrack& track) {
    auto& state = session.dialogue_state;
    auto& pending = track.proposals(state);
    const auto driver = get_driver(session.active_db);
    ThinkTurnResponse answer{.session_id = session.session_id, .phase = ThinkPhase::Done};
    if (pending.empty()) {
        track.open(state) = false;
        answer.response = "No proposals to commit.";
        return answer;
    }
    // Comes after the empty case, so a conversation with nothing to write can be closed even while
    // the graph may not be written to.
    assert_org_writable(session, driver);
    const auto& contributor = session.contributor_tag;
    const auto written = answering_failure([&] {
        return engine::seeding::run_e2_graph_write(
            pending, session_tag(contributor, track.tag_prefix), driver, contributor);
    });
    // Only a total failure stops here, before any state is touched, so that the person can try
    // again. With 2 created and 1 error the commit goes on and the whole list is cleared; with no
    // errors and nothing written it goes on too, and the answer says that nothing new was added.
    if (written.nodes_created == 0 && written.nodes_updated == 0 && written.errors > 0)
        throw HttpError(500, "None of the proposals could be written; they are still pending.");

    track.open(state) = false;
    track.history(state).clear();
    pending.clear();
    // Counts new nodes only. A commit that updated 3 and created none reports 0 and takes the
    // "Nothing new" wording below.
    answer.nodes_written = written.nodes_created;
    for (const auto& node : written.created_nodes) {
        answer.branch_details.push_back({node.id, node.name, node.bough});
    }
    // A commit that created nothing leaves the Branches noted by an earlier one in place.
    if (!written.created_nodes.empty()) {
        state.pending_leaf_branches = lists::map(written.created_nodes, [](const auto& node) {
            return graph_store::BareBranch{node.id, node.name, node.description, node.bough};
        });
    }
    answer.response =
        written.nodes_created != 0
            ? summary_of(written.nodes_created, track.summary_end)
            : "Nothing new was added — those commitments may already exist in your graph.";
    return answer;
}

}  // namespace velmora::web::reflect
