/*
 * Handles the two commands of a deliberation, which work together through the session. Opening a
 * context stores its id there, and each later assessment reads that id, passes it on with the
 * option and stores its result in the session by option name. An argument that is too short prints
 * the usage and changes nothing.
 */
#include "engine/cli/commands/deliberation.hpp"

#include "engine/cli/speech.hpp"
#include "engine/collective/deliberation.hpp"
#include "engine/collective/org_assessment.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

constexpr std::size_t SHORTEST_PROBLEM = 5;
constexpr std::size_t SHORTEST_OPTION = 3;

// The affected agents and the Bough impacts get a heading only if there are any, so an option
// without them has a shorter panel.
std::string assessment_panel(const collective::AssessedOrgOption& option) {
    auto panel = fmt::format(
        "\n{}\n  OPTION  : {}\n  VERDICT : {}\n  IIS     : {}\n  KS δ   : {:.3f}\n", rule(),
        option.name, option.verdict,
        option.iis_found ? "YES — rights conflict detected" : "No conflict found", option.ks_delta);
    if (!option.affected_agents.empty()) {
        panel += fmt::format("  Affected: {}\n", text::join(option.affected_agents, ", "));
    }
    if (!option.impact_list.empty()) panel += "  Bough impacts:\n";
    for (const auto& entry : option.impact_list) {
        // Ids are padded to 30 places so that the severities line up in a column.
        panel += fmt::format("    {}  {}\n", text::pad_right(entry.id, 30), entry.severity);
    }
    return panel + rule();
}

}  // namespace

Flow open_context(Session& session, Turn& turn) {
    auto& terminal = session.terminal;
    // A command typed without an argument ends here too, as its length is 0.
    if (text::length(turn.argument) < SHORTEST_PROBLEM) {
        terminal.print("[*] Usage: /context <problem statement>");
        terminal.print(
            "    Example: /context Water allocation during Critical Strain — how to distribute "
            "reductions fairly");
        return Flow::EndTurn;
    }
    // This is a reference, so the assignment below changes the session itself. A new context takes
    // the place of the one before.
    auto& context_id = session.deliberation.active_context_id;
    context_id = collective::create_deliberation_context(session.driver, turn.argument);
    terminal.print("\n  [CONTEXT OPENED]: {}\n  Problem : {}", context_id, turn.argument);
    terminal.print("  Subsequent /assess calls will be linked to this context automatically.");
    return Flow::EndTurn;
}

Flow assess_option(Session& session, Turn& turn) {
    auto& terminal = session.terminal;
    if (text::length(turn.argument) < SHORTEST_OPTION) {
        terminal.print("[*] Usage: /assess <option name> | <description>");
        terminal.print("    The ' | ' separator is optional — name alone is accepted.");
        return Flow::EndTurn;
    }
    // Empty if no context has been opened. The option is assessed all the same, and the closing
    // line then leaves out the link.
    const auto& context_id = session.deliberation.active_context_id;
    // "Share water | Equal cuts for all" gives the name "Share water" and the description "Equal
    // cuts for all". The separator includes its blanks, so a bare "|" does not split the text.
    const collective::OrgOption option{
        .option_name = text::trim(text::before(turn.argument, " | ")),
        .option_desc = text::trim(text::after(turn.argument, " | ")),
        .proposer_id = session.contributor_tag,
        .context_id = context_id};
    terminal.print("\n[ASSESS]: Running IIS/KS physics on ‘{}’...", option.option_name);
    const auto assessed = assess_org_option_impact(session.driver, option).value();
    // Stored by name, so assessing an option again under the same name replaces its earlier
    // result.
    session.deliberation.assessed_options.set(option.option_name, assessed);
    terminal.print(assessment_panel(assessed));
    terminal.print("  [Cached{}. Run /assess on additional options or /decide to compare.]",
                   context_id.empty() ? "" : fmt::format(" (linked to context {})", context_id));
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
