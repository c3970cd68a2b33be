/*
 * Gives the Decide routes their common steps: opening the graph, describing the person to the
 * model, taking a turn with at most one search, and writing the exchange down. `describe_person`
 * opens the graph first, because both the context block and the summary are read from it. A
 * failure to open the graph ends the request, while a failed block or summary is logged and merely
 * left out.
 */
#include "web/decide/comparison.hpp"

#include <optional>

#include "engine/decision/graph_summary.hpp"
#include "engine/verdict/briefs.hpp"
#include "graph_store/manifold.hpp"
#include "support/console.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::web::decide {
namespace {

/// The stored block, or a new one, which is kept; none when making it fails.
std::optional<std::string> context_block(const SharedSession& session, const KuzuDriver& driver,
                                         std::string_view tag) {
    auto stored = session.step([](VelmoraSession& s) { return s.dialogue_state.context_block; });
    if (stored) return stored;
    // Made outside the session step, so the session is not held meanwhile. A failure stores
    // nothing, and the next request tries again.
    const auto made = attempt(
        [&] { return engine::verdict::generate_unified_context_block(driver, session->track()); });
    if (!made) {
        console::line("{} context_block generation failed: {}", tag, made.error().message);
        return std::nullopt;
    }
    session.step([&](VelmoraSession& s) { s.dialogue_state.context_block = *made; });
    return *made;
}

std::string graph_summary(const KuzuDriver& driver, std::string_view tag) {
    // Both queries and the formatting share one attempt, so a failure in any of them gives an
    // empty summary, not half of one.
    const auto summary = attempt([&] {
        const auto leaves = engine::decision::active_leaves_by_name(driver);
        const auto branches = engine::decision::branches_by_name(driver);
        return engine::decision::format_graph_summary(leaves, branches);
    });
    if (summary) return *summary;
    console::line("{} graph_summary query failed: {}", tag, summary.error().message);
    return "";
}

}  // namespace

KuzuDriver open_graph(const SessionIdentity& session) {
    // Opening and preparing the schema are covered together, so a failure in either is answered in
    // the same way.
    return answering_failure([&] {
        const auto driver = get_driver(session.active_db);
        graph_store::initialize_manifold_schema_kuzu(driver);
        return driver;
    });
}

ComparisonReply ask_with_one_search(
    const Counsel& counsel, std::string_view search_context,
    const std::function<ComparisonReply(std::string_view search_context)>& take_turn) {
    const auto first = take_turn(search_context);
    // The first reply stands when it asks for no search or when results were already supplied.
    // With an empty context and a query, the turn is taken again.
    if (!first.search_query || first.search_query->empty() || !search_context.empty()) return first;
    const auto again = engine::decision::search_and_ask_again(*first.search_query, take_turn);
    if (!again) {
        console::line("{} Tavily retry failed: {}", counsel.tag, again.error().message);
        return first;
    }
    // There are two ways to have no second reply: a reported error above, or an empty value here,
    // which falls back silently to the first.
    return *again ? (*again)->reply : first;
}

void record_exchange(std::vector<std::string>& history, const Counsel& counsel,
                     std::string_view user_input, const ComparisonReply& reply) {
    if (!reply.response || reply.response->empty()) return;
    // For the speaker "Team: " and the input "Why?", the history gains "Team: Why?" and then the
    // line that begins with "Counselor: ".
    history.push_back(std::string(counsel.speaker) + std::string(user_input));
    history.push_back("Counselor: " + *reply.response);
}

PersonContext describe_person(const SharedSession& session, std::string_view tag) {
    auto driver = open_graph(*session);
    const auto block = context_block(session, driver, tag).value_or("");
    const auto summary = graph_summary(driver, tag);
    std::vector<std::string> pieces;
    // The block comes before the summary. Empty pieces are dropped, so a missing one leaves no
    // stray blank lines.
    for (const auto& piece : {block, summary}) {
        if (!piece.empty()) pieces.push_back(piece);
    }
    return {std::move(driver), text::join(pieces, "\n\n")};
}

}  // namespace velmora::web::decide
