/*
 * Dispatches a slash command: the line is split, the first word is looked up in a fixed table, and
 * the handler of that row runs inside guarded, which puts the row's error prefix before the text
 * of what it throws. A word not in the table gets a reply that names it.
 */
#include "web/dialogue/commands/process_command.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "support/lists.hpp"
#include "web/dialogue/commands/command.hpp"

namespace velmora::web::dialogue {
namespace {

struct Row {
    std::string_view word;
    commands::Handler handler;
    /// Those that expect no failure have none of their own.
    std::string_view error_prefix = "[ERROR]: ";
};

// Words must be in lower case here, because the typed word is lowered before the lookup: "/MyEnds"
// finds "/myends".
constexpr auto COMMANDS = std::to_array<Row>({
    {"/myends", commands::show_ends, "[MYENDS ERROR]: "},
    {"/tensions", commands::show_tensions, "[TENSIONS ERROR]: "},
    {"/registry", commands::show_registry, "[REGISTRY ERROR]: "},
    {"/suggest", commands::suggest_maxim, "[SUGGEST ERROR]: "},
    {"/accept", commands::accept_ends, commands::REVIEW_ERROR},
    {"/contest", commands::contest_ends, commands::REVIEW_ERROR},
    {"/audit", commands::audit_completeness, "[AUDIT ERROR]: "},
    {"/report", commands::show_justification, "[REPORT ERROR]: "},
    {"/test", commands::test_directly, "[TEST ERROR]: "},
    {"/search", commands::search_the_web, "[SEARCH ERROR]: "},
    {"/graph-context", commands::set_graph_context},
    {"/explore", commands::point_to_explorer},
    {"/help", commands::show_help},
});

}  // namespace

TurnResponse process_command(sessions::VelmoraSession& session, std::string_view raw_input,
                             const CommandOptions& options) {
    auto [word, args] = commands::split_first_word(raw_input);
    // Built before the lookup and outside guarded, so an error from get_driver reaches the caller
    // without a prefix, even for an unknown word.
    const commands::Command command{session, get_driver(session.active_db), std::move(args),
                                    options};
    if (const auto* row = lists::find(COMMANDS, word, &Row::word)) {
        return guarded(row->handler, command, row->error_prefix);
    }
    return command.reply(
        fmt::format("Unknown command: {}. Type /help to see available commands.", word));
}

}  // namespace velmora::web::dialogue
