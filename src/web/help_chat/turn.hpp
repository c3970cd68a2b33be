#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "http/arguments.hpp"
#include "physics/impact.hpp"
#include "physics/verdict.hpp"
#include "support/record.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/graphs/graph_nodes.hpp"

/// The help assistant's turn: the person's message, the guide's reply, and what the reply asked to
/// be done. The turn keeps nothing between requests but the recorded thread beside the graph; the
/// page sends the thread so far with every message.
namespace velmora::web::help_chat {

/// The most messages of the thread that a turn reads: its prompt quotes them, and whether there are
/// so many tells a settled conversation from an early one. The page sends no more.
inline constexpr std::size_t RECENT_MESSAGES = 6;
/// The most that the person's message may take in the body, as JSON text: as much as a whole turn
/// could take before, so that nobody's message is refused that was taken then.
inline constexpr std::size_t LARGEST_MESSAGE = http::LARGEST_BODY;

struct ChatTurnRequest {
    std::string session_id;
    /// Exactly as typed; at most `LARGEST_MESSAGE`.
    std::string input;
    /// Oldest first; each a map with "role" ("user" for the person) and "content".
    std::vector<Json> history;

    static constexpr std::array REQUIRED{"session_id", "input"};
    /// The message and the latest messages of any thread that the service keeps, each of which
    /// was a message within the limit or one of the guide's far shorter replies, and room besides.
    static constexpr std::size_t LARGEST_BODY = (RECENT_MESSAGES + 2) * LARGEST_MESSAGE;
};
VELMORA_RECORD(ChatTurnRequest, session_id, input, history)

/// A change to a Leaf that a reply asked for, which nothing but the person's own press of a button
/// on the page makes, through the graph-editing route that does the same.
struct ProposedChange {
    /// "retire_node" or "delete_node", as the reply named it.
    std::string type;
    std::string node_id;
    std::string leaf_name;
    /// Of a retirement.
    std::optional<Retirement> action;
    /// What the button does, in the words with which the reply ends.
    std::string summary;
};
VELMORA_RECORD(ProposedChange, type, node_id, leaf_name, action, summary)

/// Every field is sent, null where the turn did not set it.
struct ChatTurnResponse {
    std::string response;
    /// The action that was carried out.
    std::optional<std::string> action_taken;
    /// Of a test that the turn ran, as the test command gave them.
    std::optional<physics::Verdict> verdict;
    std::optional<std::string> verdict_label;
    std::optional<double> ie_score;
    std::optional<physics::ImpactList> impact_list;
    std::optional<std::string> reconciliation_note;
    std::optional<std::string> ledger_draft;
    /// What waits for the person's confirmation; nothing of it has been done.
    std::optional<ProposedChange> proposal;
};
VELMORA_RECORD(ChatTurnResponse, response, action_taken, verdict, verdict_label, ie_score,
               impact_list, reconciliation_note, ledger_draft, proposal)

/// What one turn knows, filled in stage by stage.
struct ChatTurn {
    const ChatTurnRequest& req;
    const SessionIdentity& session;
    KuzuDriver driver;
    std::string brief;
    bool is_opening_call = false;
    std::string opening_instruction;
    std::string search_context;
    /// The person asked for a search, and no search service is set up.
    bool search_is_off = false;
    /// The person or the model asked for a web search in this turn, which then carries out no
    /// action, whatever the search brought back.
    bool read_web = false;
    /// The model's reply, untouched.
    std::string raw;
    /// The action block, when there was one and it is a map.
    std::optional<Json> action;
    /// The reply as it stood before any action ran.
    std::string pre_action_response;
    ChatTurnResponse answer;
};

// The stages, in the order in which the turn runs them.

/// The explicit "search:" of the person's message.
void run_explicit_search(ChatTurn& turn);
std::string build_prompt(const ChatTurn& turn);
/// With the graph and the web as tools, and failing that without. Empty when no model answered.
std::string ask_guide(ChatTurn& turn, const std::string& prompt);
/// Cuts the action block from the reply and carries it out.
void carry_out_action(ChatTurn& turn);
/// Replaces a claim of a change to the graph that no action made.
void guard_against_fabrication(ChatTurn& turn);
/// Names the ends, Branches and Leaves of the graph that the reply names by their ids.
void name_the_ids(ChatTurn& turn);
/// Says first that a search that was asked for did not run, and how to switch searching on.
void say_when_search_is_off(ChatTurn& turn);
void record_exchange(const ChatTurn& turn);

}  // namespace velmora::web::help_chat
