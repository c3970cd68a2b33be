/*
 * Prepares what the model reads in one turn: it runs the search a person asks for by opening a
 * message with a prefix, and fills the prompt template. The search leaves its outcome on the turn
 * and the prompt is built from there, so run_explicit_search has to come before build_prompt, or
 * the results are missing from the prompt.
 */
#include <cstddef>

#include "engine/foundation/end_labels.hpp"
#include "search/presentation.hpp"
#include "search/search_client.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/conversation/classifiers.hpp"
#include "web/help_chat/prompts.hpp"
#include "web/help_chat/turn.hpp"

namespace velmora::web::help_chat {
namespace {

// Must stay in lower case, since it is compared with the lowered input.
constexpr std::string_view SEARCH_PREFIX = "search:";
/// From this many messages on, the guide may steer toward a track.
constexpr std::size_t SETTLED_CONVERSATION = 6;
static_assert(SETTLED_CONVERSATION <= RECENT_MESSAGES,
              "the page sends only the recent messages, which must show a settled conversation");

// Any role other than "user" is labelled as the guide's.
std::string history_line(const Json& entry) {
    const auto label = json::field(entry, "role").text() == "user" ? "Person" : "Guide";
    const auto content = json::field(entry, "content");
    return fmt::format("{}: {}", label, content.absent() ? "" : json::plain(content.value()));
}

// An empty history gives no block at all, rather than an empty pair of markers.
std::string conversation_so_far(const std::vector<Json>& history) {
    if (history.empty()) return "";
    const auto recent = lists::last(history, RECENT_MESSAGES);
    return fmt::format("\n[CONVERSATION SO FAR]\n{}\n[/CONVERSATION]\n\n",
                       text::join(recent, "\n", history_line));
}

// An opening call has no message from the person, so the instruction takes the place of both
// history and input.
std::string closing_lines(const ChatTurn& turn) {
    if (turn.is_opening_call) return turn.opening_instruction;
    return conversation_so_far(turn.req.history) + "Person: " + turn.req.input;
}

const std::string SEARCH_FAILED =
    fmt::format("\n[SEARCH UNAVAILABLE: {}]\n\n", search::FAILED_SEARCH);

/// Failures of the service come back as results, and are failures all the same.
std::string searched(std::string_view query) {
    const auto* client = search::get_search_client();
    // Nothing is added to the prompt here; run_explicit_search records on the turn that search is
    // off, and say_when_search_is_off tells the person.
    if (!client || !client->is_available()) return "";
    const auto results = client->search(query);
    if (results.failed()) return SEARCH_FAILED;
    return fmt::format("\n[SEARCH RESULTS]\n{}\n[/SEARCH RESULTS]\n\n",
                       search::format_for_llm(results));
}

}  // namespace

void run_explicit_search(ChatTurn& turn) {
    const auto& input = turn.req.input;
    if (!text::lower(input).starts_with(SEARCH_PREFIX)) return;
    // Cut from the input as typed, so the query keeps its capitals: "Search: Oslo trains" gives
    // "Oslo trains".
    const auto query = text::trim(text::skip(input, SEARCH_PREFIX.size()));
    // Whatever the search brings back, this turn is not the person's own confirmation of an action.
    turn.read_web = true;
    try {
        const auto* client = search::get_search_client();
        turn.search_is_off = !client || !client->is_available();
        turn.search_context = searched(query);
    } catch (const std::exception& failure) {
        console::line("[CHAT SEARCH ERROR]: {}", failure.what());
        turn.search_context = SEARCH_FAILED;
    }
}

std::string build_prompt(const ChatTurn& turn) {
    // Only earlier messages count, not the current input: with five the prompt gets both "not yet"
    // texts, with six it gets decide_readiness_gate and routing.
    const bool settled = turn.req.history.size() >= SETTLED_CONVERSATION;
    return fill(
        prompts::help_chat,
        {{"guide", conversation::guide_for_prompt()},
         {"brief", turn.brief},
         {"bough_ids", engine::bough_id_list()},
         {"search_context", turn.search_context},
         {"informal_decide", settled ? prompts::decide_readiness_gate : prompts::decide_not_yet},
         {"routing", settled ? prompts::routing : prompts::routing_not_yet},
         {"conversation", closing_lines(turn)}});
}

}  // namespace velmora::web::help_chat
