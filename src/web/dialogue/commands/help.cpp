/*
 * Answers /help from the guide, with a fixed command list to fall back on, and points /explore to
 * its tab.
 */
#include <fmt/format.h>

#include "engine/counsel/assistance.hpp"
#include "web/dialogue/commands/command.hpp"

namespace velmora::web::dialogue::commands {
namespace {

// Shown only when the guide gives no answer. The text is written out by hand, so a change in the
// command table does not reach it.
constexpr std::string_view COMMAND_LIST = R"(Available commands:

  /myends              View your graph ends by pillar
  /tensions            Cross-stakeholder tension report
  /suggest             Suggest a maxim for the highest tension
  /search <query>      Inject live search context into the dialogue
  /registry            Full maxim history with verdicts
  /report              Governance narrative (last verdict)
  /report <id>         Governance narrative for specific record
  /test <maxim>        Direct CI/UPR test (bypasses dialogue)
  /explore             Switch to Explorer tab)";

}  // namespace

TurnResponse show_help(const Command& command) {
    const auto answer =
        engine::counsel::answer_from_guide(command.args, engine::counsel::Frontend::Web);
    if (answer) return command.reply(*answer);
    // The list comes with the guide's error, so the person sees why the question itself went
    // unanswered.
    return command.reply(
        fmt::format("{}\n\n[Guide unavailable: {}]", COMMAND_LIST, answer.error().message));
}

TurnResponse point_to_explorer(const Command& command) {
    return command.reply("Switch to the Explorer tab to enter the Socratic Explorer.");
}

}  // namespace velmora::web::dialogue::commands
