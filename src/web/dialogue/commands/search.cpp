/*
 * Runs a web search for the next dialogue turn and manages whether the personal graph may orient
 * it. A search passes its checks in order: a query, a client, then consent, which may end the
 * command with a question in place of results. The answer to that question can come back as a
 * second search command with the same query. Both commands work on the session's consent, which is
 * yes, no or not yet given, and the preference table ties these three states to their option words
 * and messages.
 */
#include <array>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/phases/research.hpp"
#include "inference/provider.hpp"
#include "search/presentation.hpp"
#include "search/search_client.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/dialogue/commands/command.hpp"

namespace velmora::web::dialogue::commands {
namespace {

struct Preference {
    std::string_view option;
    std::optional<bool> consent;
    std::string_view status;
    std::string_view confirmation;
};

// The three consent values cover what an optional bool can hold. The status lookup in
// set_graph_context relies on this to find an entry.
constexpr std::array<Preference, 3> PREFERENCES{{
    {"on", true, "on", "Graph context enabled — searches will be oriented to your personal graph."},
    {"off", false, "off (never)",
     "Graph context disabled — searches will not use your graph. Use **/graph-context on** to "
     "re-enable."},
    {"reset", std::nullopt, "not yet set (will ask on next search)",
     "Graph context preference cleared — you will be asked again on the next search."},
}};

constexpr std::string_view CONSENT_QUESTION =
    "Would you like me to use your personal graph to orient this search result to your "
    "circumstances? Your established ends and active commitments would inform the response — "
    "nothing is sent anywhere beyond what ${provider} already receives.\n\nReply **yes** to "
    "proceed "
    "with context, **no** to search without it, or **never** to always search without graph "
    "context.";

}  // namespace

TurnResponse search_the_web(const Command& command) {
    auto& session = command.session;
    const auto& query = command.args;
    if (query.empty()) {
        return command.reply("Usage: /search <query>\n\nExample: /search Kant categorical "
                             "imperative trolley problem");
    }
    const auto* client = search::available_search_client();
    if (!client) {
        return command.reply(
            "[SEARCH]: Tavily client unavailable. Check TAVILY_API_KEY and restart Velmora.");
    }

    // An absent brief counts as empty, and then there is no graph context to ask about.
    const auto brief = session.personal_brief.value_or("");
    if (!brief.empty() && !session.graph_search_consent.has_value() &&
        !command.options.skip_search_consent) {
        session.dialogue_state.questions.ask(sessions::SearchConsent{query});
        return command.reply(
            fill(CONSENT_QUESTION, {{"provider", inference::resolved_provider_label()}}));
    }

    const auto results = client->search(query);
    // Thrown before search_context is replaced, so a failed search leaves the earlier context in
    // place.
    if (results.failed()) throw std::runtime_error(*results.error);
    session.search_context = search::format_for_llm(results);
    // Consent can still be unset here, when the question was skipped after a plain "no"; that
    // counts as no.
    const bool oriented = !brief.empty() && session.graph_search_consent.value_or(false);
    return command.reply("Search context loaded — it will inform the next dialogue turn.\n\n" +
                         (oriented ? engine::phases::orient_search_results(results, query, brief)
                                   : search::format_verdict_display(results)));
}

TurnResponse set_graph_context(const Command& command) {
    auto& consent = command.session.graph_search_consent;
    // An empty or unknown argument matches no option and falls through to the current status.
    if (const auto* chosen =
            lists::find(PREFERENCES, text::lower(command.args), &Preference::option)) {
        consent = chosen->consent;
        return command.reply(chosen->confirmation);
    }
    return command.reply(
        fmt::format("Graph context is currently **{}**.\n\nOptions: **/graph-context on** · "
                    "**/graph-context off** · **/graph-context reset**",
                    lists::find(PREFERENCES, consent, &Preference::consent)->status));
}

}  // namespace velmora::web::dialogue::commands
