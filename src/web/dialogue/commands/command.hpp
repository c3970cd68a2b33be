#pragma once

#include <string>
#include <string_view>

#include "web/core/graphs/drivers.hpp"
#include "web/dialogue/commands/process_command.hpp"

/// What the slash commands share, and their handlers; private to this folder.
namespace velmora::web::dialogue::commands {

struct Split {
    /// In lower case.
    std::string word;
    /// Trimmed, and otherwise as it was typed.
    std::string rest;
};

Split split_first_word(std::string_view line);

/// One command that is being answered.
struct Command {
    sessions::VelmoraSession& session;
    KuzuDriver driver;
    std::string args;
    CommandOptions options;

    bool is_organization() const { return session.is_organization(); }
    /// Who speaks for a party. Empty on a personal graph, which is all its owner's.
    std::string contributor() const { return is_organization() ? session.contributor_tag : ""; }

    /// An answer without a verdict.
    TurnResponse reply(std::string_view text) const;
};

using Handler = TurnResponse (*)(const Command&);

/// Answers what the handler throws with `error_prefix` and the error's text, except the 410 of a
/// session whose graph was deleted meanwhile, which ends the request as it ends any other.
TurnResponse guarded(Handler handler, const Command& command, std::string_view error_prefix);

// reports.cpp
TurnResponse show_ends(const Command& command);
TurnResponse show_tensions(const Command& command);
TurnResponse show_registry(const Command& command);
TurnResponse show_justification(const Command& command);
TurnResponse suggest_maxim(const Command& command);

// review.cpp
inline constexpr char REVIEW_ERROR[] = "[REVIEW ERROR]: ";
TurnResponse accept_ends(const Command& command);
TurnResponse contest_ends(const Command& command);
TurnResponse audit_completeness(const Command& command);

// direct_test.cpp
TurnResponse test_directly(const Command& command);

// search.cpp
TurnResponse search_the_web(const Command& command);
TurnResponse set_graph_context(const Command& command);

// help.cpp
TurnResponse show_help(const Command& command);
TurnResponse point_to_explorer(const Command& command);

}  // namespace velmora::web::dialogue::commands
