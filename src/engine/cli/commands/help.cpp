/*
 * Answers questions about the program itself and about the argument in progress. Help is asked of
 * a model first and falls back on a text assembled here from a fixed description and a table of
 * commands, filtered by the session's track. The summary and the premises both read the dialogue's
 * stored data. The only session state changed here is the flag that shows or hides settled
 * premises. Each handler ends the turn, so none of these commands moves the dialogue on.
 */
#include "engine/cli/commands/help.hpp"

#include "engine/cli/prompts.hpp"
#include "engine/cli/speech.hpp"
#include "engine/counsel/assistance.hpp"
#include "engine/foundation/llm.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

// Raw string, so its line breaks and indentation reach the terminal exactly as written here.
constexpr std::string_view DELIBERATIVE_FLOW =
    R"(  The system is a single process — not a menu of separate tools.
  Each phase produces output that becomes input to the next.

  For an individual:
    1. Reflect    — build your graph with /explore
    2. Determine  — test a maxim with /start or natural dialogue
    3. Decide     — compare permissible options with /decide

  For a group:
    4. Collective — assess options across N graphs with /collective
    5. Rights     — escalate contested decisions to IIS/KS analysis
    6. Ratify     — record resolved decisions with /project

  The graph readiness principle: each phase requires the previous.
  The system presses — it does not decide.)";

// One line of the command list, with the track it is limited to. A row without a track is shown on
// both kinds of session.
struct HelpRow {
    std::string_view line;
    std::optional<Track> only_on;
};

// The rows are printed in this order, with their spacing as typed, so the columns have to be
// aligned by hand. The table affects only the help text: limiting a row to a track hides its line
// and does not disable the command.
constexpr HelpRow HELP_ROWS[] = {
    {" /sync         - Synchronize Pillar labels"},
    {" /geometry     - Recalculate Tiers/Weights"},
    {" /candidates   - Review session harvest"},
    {" /start <situation>   - Begin Individual track dialogue, bypasses classifier [IND]"},
    {" /test virtue <maxim> - Doctrine of Virtue: CI + IE physics"},
    {" /test rights <maxim> - IIS/KS path analysis"},
    {" /registry     - View maxim history"},
    {" /summary      - Summarise argument and settled premises"},
    {" /premises     - List settled premises"},
    {" /premises on  - Show premises after each response"},
    {" /premises off - Hide premises (default)"},
    {" /explore      - Enter Socratic Explorer (narrative graph seeding)"},
    {" /tensions     - On-demand cross-stakeholder tension report"},
    {" /myends       - View your graph ends organised by pillar"},
    {" /graph        - Open visual graph map in browser"},
    {" /collective   - Group option assessment across N personal graphs [IND]", Track::Individual},
    {" /project <name> - View project state: participants, assessments, decisions [IND]",
     Track::Individual},
    {" /suggest      - Suggest a maxim for the highest active tension"},
    {" /propose <text>         - Submit proposal to Phase 1 Socratic, bypasses classifier [ORG]",
     Track::Organization},
    {" /assess <name> | <desc> - Run IIS/KS physics on a named option [ORG]", Track::Organization},
    {" /context <statement>    - Open a DeliberationContext; /assess auto-links [ORG]",
     Track::Organization},
    {" /exit         - Shutdown Engine"},
};

// Builds the text without calling a model, so it is available whenever the guide is not.
std::string built_in_help(Track track) {
    auto help = fmt::format("\n{0}\n  THE DELIBERATIVE FLOW\n{0}\n{1}\n{0}\n\n  COMMANDS\n{2}\n",
                            wide_rule(), DELIBERATIVE_FLOW, rule("-", 30));
    for (const auto& row : HELP_ROWS) {
        // A row without a track falls back on the current one and so equals it. A row for
        // Track::Individual compares unequal in an organization session and is left out.
        if (row.only_on.value_or(track) == track) help += fmt::format("{}\n", row.line);
    }
    return help + rule("-", 30);
}

}  // namespace

Flow show_help(Session& session, Turn& turn) {
    if (const auto answer =
            counsel::answer_from_guide(turn.argument, counsel::Frontend::Terminal)) {
        session.terminal.print("\n{}\n", *answer);
    } else {
        // The reason for the failure is printed under the built-in list. The answer declared in
        // the if condition is still in scope in this branch, which is how its error can be read.
        session.terminal.print("{}\n[Guide unavailable: {}]", built_in_help(session.track),
                               answer.error().message);
    }
    return Flow::EndTurn;
}

// Gathers the settled premises, the numbered steps of the argument and the recent conversation
// into one prompt. The model is called only if there is at least one premise or one step;
// conversation alone is not enough.
Flow summarise_argument(Session& session, Turn&) {
    auto& terminal = session.terminal;
    const auto& facts = session.dialogue.stored_data;
    const auto premises = text::join(facts.settled_premises, "\n",
                                     [](const std::string& premise) { return "- " + premise; });
    // The trail is optional, and a missing one is treated as an empty one.
    const auto steps = facts.argument_trail.value_or(phases::Texts{});
    // The lambda keeps its own counter, hence mutable: the steps "A" and "B" become "1. A" and "2.
    // B".
    const auto trail = text::join(steps, "\n", [number = 0](const auto& step) mutable {
        return fmt::format("{}. {}", ++number, step);
    });
    if (premises.empty() && trail.empty()) {
        terminal.print("  [No argument in progress to summarise.]");
        return Flow::EndTurn;
    }
    // One of the two lists may still be empty here, so each has a phrase to stand in for it and
    // the prompt has no blank section. The conversation is cut to its tail of 3000, which keeps
    // the latest exchanges and bounds the size of the prompt.
    const auto prompt = fill(prompts::argument_summary,
                             {{"premises", text::or_else(premises, "None confirmed yet.")},
                              {"trail", text::or_else(trail, "No trail yet.")},
                              {"conversation", text::tail(session.full_context(), 3000)}});
    terminal.print("\n{}", rule("─"));
    // If the model gives no summary, only the two rules are printed and the turn still ends
    // normally.
    if (const auto summary =
            ask_text(prompt, {.max_tokens = 800, .temperature = 0.3, .thinking = Thinking::Low})) {
        terminal.print(*summary);
    }
    terminal.print("{}\n", rule("─"));
    return Flow::EndTurn;
}

Flow manage_premises(Session& session, Turn& turn) {
    auto& terminal = session.terminal;
    const auto words = text::words(text::lower(turn.argument));
    const auto& premises = session.dialogue.stored_data.settled_premises;
    // The switch is tested before the check for missing premises, so it can be set before any are
    // settled. Testing for an empty list of words first is what makes front() valid. Case does not
    // matter, and words after the first are ignored.
    if (!words.empty() && text::equals_any(words.front(), {"on", "off"})) {
        session.show_premises = words.front() == "on";
        terminal.print(session.show_premises ? "  [Settled premises: visible after each response]"
                                             : "  [Settled premises: hidden]");
    } else if (premises.empty()) {
        // Any argument other than "on" or "off" is treated like none at all and leads to this
        // message or to the list.
        terminal.print("  [No premises settled yet]");
    } else {
        terminal.print("\n  Settled premises:");
        for (const auto& premise : premises) terminal.print("    · {}", premise);
    }
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
