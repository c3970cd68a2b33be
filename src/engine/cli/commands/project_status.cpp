/*
 * Shows where a collective project stands, as one text panel. A name leads to a database file,
 * then to a project id and its state, from which each section is written by a function of its own.
 * Contestations without a rights verdict are judged on the way, before the panel is built, so that
 * the section on them has something to show. The section functions only read the state; the
 * judging step is the one that writes to the store.
 */
#include "engine/cli/commands/project_status.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "engine/cli/commands/named_database.hpp"
#include "engine/cli/speech.hpp"
#include "engine/collective/project_rights.hpp"
#include "project_store/decisions.hpp"
#include "project_store/project_state.hpp"
#include "project_store/projects.hpp"

namespace velmora::engine::cli {
namespace {

using project_store::ProjectDriver;
using project_store::ProjectState;

// Returns nothing for an empty remark, so that no dash is left dangling after a name.
std::string dashed(std::string_view remark) {
    return remark.empty() ? "" : fmt::format(" — {}", remark);
}

// Prints its heading even with no participants, giving a count of 0, whereas the other lists
// replace an empty list with a sentence or leave it out.
std::string participant_lines(const ProjectState& state) {
    auto lines = fmt::format("\n  Participants ({}):\n", state.participants.size());
    for (const auto& person : state.participants) {
        const auto role = person.role.empty() ? "" : fmt::format("  [{}]", person.role);
        lines += fmt::format("    – {}{}\n", person.name, role);
    }
    return lines;
}

std::string option_lines(const ProjectState& state) {
    if (state.options.empty()) return "\n  No options recorded (run /collective to add options).\n";
    auto lines = fmt::format("\n  Options under deliberation ({}):\n", state.options.size());
    for (const auto& option : state.options) {
        lines += fmt::format("    · {}{}\n", option.name, dashed(option.description));
    }
    return lines;
}

std::string decision_lines(const ProjectState& state) {
    if (state.ratified.empty()) return "\n  No decisions ratified yet.\n";
    auto lines = fmt::format("\n  Ratified decisions ({}):\n", state.ratified.size());
    for (const auto& decision : state.ratified) {
        lines += fmt::format("    ✓ {}{}\n      (ratified {})\n", decision.option_name,
                             dashed(decision.rationale), text::head(decision.ratified_at, 10));
    }
    return lines;
}

// Returns an empty string without contestations, so the whole section vanishes from the panel. The
// verdicts are expected to be filled in already by describe_project.
std::string contestation_lines(const ProjectState& state) {
    if (state.contestations.empty()) return "";
    auto lines = fmt::format("\n  Contested — rights analysis ({}):\n", state.contestations.size());
    for (const auto& contest : state.contestations) {
        lines +=
            fmt::format("    ⚑ {}  [contested by {}]\n", contest.option_name, contest.contested_by);
        if (!contest.reason.empty()) lines += fmt::format("      Reason: {}\n", contest.reason);
        lines += fmt::format("      Rights verdict: {}\n", contest.rights_verdict);
    }
    return lines;
}

std::string assessment_lines(const ProjectState& state) {
    if (state.assessments_done.empty()) return "\n  No assessments recorded yet.\n";
    // Assessments are grouped by option. The map orders the options by name, while the entries
    // under an option keep the order in which they were recorded.
    std::map<std::string, std::string> by_option;
    for (const auto& done : state.assessments_done) {
        by_option[done.option] += fmt::format("      – {} ({})\n", done.person, done.verdict);
    }
    std::string lines = "\n  Assessments on record:\n";
    for (const auto& [option, entries] : by_option) {
        lines += fmt::format("    {}:\n{}", option, entries);
    }
    return lines;
}

// Works out what is left to do from the assessments, contestations and ratified decisions. An
// option counts as unresolved if it was assessed but neither contested nor ratified. With A, B and
// C assessed, A contested and B ratified, only C remains and the count is 1.
std::string next_step_lines(const ProjectState& state) {
    // Sets, so that an option assessed or contested by several people counts once.
    std::set<std::string> contested, unresolved;
    for (const auto& contest : state.contestations) contested.insert(contest.option_name);
    for (const auto& done : state.assessments_done) {
        if (!contested.contains(done.option)) unresolved.insert(done.option);
    }
    // Erasing a name that is not in the set does nothing, so a decision on an option that was
    // never assessed is harmless here.
    for (const auto& decision : state.ratified) unresolved.erase(decision.option_name);

    std::string lines = "\n";
    if (!contested.empty()) {
        lines += fmt::format("  ⚑ {} option(s) contested — rights verdict\n"
                             "  shown above. Ratify or re-contest based on that verdict.\n",
                             contested.size());
    }
    // At most one of the three messages below appears, and their order matters: open options come
    // first, then a project with participants but no assessments. The closing message needs at
    // least one ratified decision and no contestations. It can stand alone, while the contested
    // notice above may precede either of the others.
    if (!unresolved.empty()) {
        lines += fmt::format(
            "  Next step: {} option(s) assessed but not yet resolved.\n"
            "  Run /collective to review the trade-off matrix, then ratify or contest.\n",
            unresolved.size());
    } else if (!state.participants.empty() && state.assessments_done.empty()) {
        lines += "  Next step: no assessments recorded yet.\n"
                 "  Run /collective with the participant names to begin.\n";
    } else if (!state.ratified.empty() && contested.empty()) {
        lines += "  All options resolved. Project decisions are complete.\n";
    }
    return lines;
}

std::string project_panel(std::string_view name, const ProjectState& state) {
    auto panel = fmt::format("\n{0}\n  PROJECT: {1}\n{0}\n", wide_rule(), name);
    // The order of this list is the order on the screen. The functions share one signature, which
    // lets the loop deduce a single pointer type; a new section must have the same one.
    for (const auto section : {participant_lines, option_lines, decision_lines, contestation_lines,
                               assessment_lines, next_step_lines}) {
        panel += section(state);
    }
    return panel + wide_rule() + "\n";
}

/// Tests the option, saves the verdict and returns it in words.
std::string judge_contested(const ProjectDriver& store, std::string_view project_id,
                            std::string_view option) {
    // A failure while computing or saving becomes a sentence in the panel instead of ending the
    // command. When the computing itself fails, the save is never reached, so no verdict is
    // stored.
    const auto judged = attempt([&] {
        // When no verdict can be derived the neutral result takes its place, and it is saved like
        // any other.
        const auto result = collective::compute_project_rights_verdict(store, project_id, option)
                                .value_or(physics::neutral_rights_result());
        // The store receives the bare verdict, while the caller gets the formatted wording of the
        // whole result.
        update_rights_verdict(store, project_id, option, result.verdict);
        return collective::format_collective_rights_verdict(result);
    });
    return judged ? *judged : fmt::format("could not compute ({})", judged.error().message);
}

// Returns either the panel or a message saying which step found nothing: the database file, or the
// project inside it. Other failures are left to the caller's attempt.
std::string describe_project(const std::string& name) {
    const NamedDatabase database(project_store::projects_directory(), name);
    // A name that leads outside the projects folder has no file, so nothing is opened. It gets the
    // same message as a name whose database cannot be found.
    const auto store = database.file ? ProjectDriver::open_existing(*database.file) : std::nullopt;
    if (!store)
        return fmt::format("[*] No project DB found for '{}' at {}\n", name, database.shown);
    const auto id = find_project_id(*store, name);
    if (!id) return fmt::format("[*] Project '{}' not found in DB.\n", name);

    // A mutable copy, because the loop below fills in missing verdicts for this panel without
    // reading the state again.
    auto state = get_project_state(*store, *id);
    for (auto& contest : state.contestations) {
        // A verdict already on record is shown as stored and not computed again.
        if (!contest.rights_verdict.empty()) continue;
        contest.rights_verdict = judge_contested(*store, *id, contest.option_name);
    }
    return project_panel(name, state);
}

}  // namespace

Flow show_project(Session& session, Turn& turn) {
    auto& terminal = session.terminal;
    // The name is asked for only if none came with the command; an empty reply then ends in the
    // message below.
    const auto name = turn.argument.empty() ? terminal.ask("  Project name: ") : turn.argument;
    if (name.empty()) {
        terminal.print("[*] No project name provided.\n");
    } else if (const auto shown = attempt([&] { return describe_project(name); })) {
        terminal.print(*shown);
    } else {
        terminal.print("[!] Could not read project '{}': {}\n", name, shown.error().message);
    }
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
