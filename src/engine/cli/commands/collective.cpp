/*
 * Leads a group through one decision at the terminal. A GroupDecision is filled step by step with
 * participants, options, the situation and perhaps a project, and the later steps read it. Too few
 * participants or options, a blocked graph or a refusal ends the command early, while a project
 * that cannot be opened only means that nothing is saved. Ratifying and contesting come last,
 * since they need both a finished assessment and a project to record them in.
 */
#include "engine/cli/commands/collective.hpp"

#include <stdexcept>

#include "engine/assessment/group_assessment.hpp"
#include "engine/assessment/readiness.hpp"
#include "engine/cli/commands/named_database.hpp"
#include "engine/cli/commands/trade_off_panel.hpp"
#include "engine/decision/narratives.hpp"
#include "engine/foundation/end_labels.hpp"
#include "inference/endpoint.hpp"
#include "project_store/decisions.hpp"
#include "project_store/projects.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"

namespace velmora::engine::cli {
namespace {

using assessment::Option;
using assessment::Participant;
using assessment::RecordingProject;

// The same minimum holds for the names typed, the graphs that could be opened and the options.
constexpr std::size_t FEWEST = 2;

// Starts with nothing but the terminal. `project` stays empty if no name was given or its database
// could not be readied, and the rest of the command takes that as a sign not to save.
struct GroupDecision {
    Terminal& terminal;
    std::vector<Participant> participants;
    std::vector<Option> options;
    std::string situation;
    std::optional<RecordingProject> project;
};

// The result is always false, so that a step can print its reason and report failure in one return
// statement.
bool cancel(Terminal& terminal, std::string_view message) {
    terminal.print(message);
    return false;
}

// Adds the person only if their graph opens. Otherwise it prints why and leaves the list as it
// was, so that one bad name does not end the command; the caller counts afterwards who is left.
void add_participant(GroupDecision& group, const std::string& name) {
    const NamedDatabase graph(settings::data_directory(), name);
    // There are two layers to the result: `attempt` holds an error if the opening failed, and the
    // optional inside is empty if there is no graph. That is why the participant below is reached
    // with two stars.
    const auto opened = attempt(
        [&] { return graph.file ? graph_store::get_existing_driver(*graph.file) : std::nullopt; });
    if (!opened) {
        group.terminal.print("  [!] Could not open graph for '{}': {} — skipping.", name,
                             opened.error().message);
    } else if (!*opened) {
        group.terminal.print("  [!] No graph found for '{}' at {} — skipping.", name, graph.shown);
    } else {
        group.participants.push_back({name, **opened});
    }
}

bool gather_participants(GroupDecision& group) {
    auto& terminal = group.terminal;
    const auto answer = terminal.ask("  Participant names (comma-separated): ");
    if (answer.empty()) return cancel(terminal, "[*] No participants entered. Cancelled.\n");
    std::vector<std::string> names;
    // Blank pieces are dropped, so "Ann, , Bob" gives two names.
    for (const auto& piece : text::split(answer, ",")) {
        if (!text::is_blank(piece)) names.push_back(text::trim(piece));
    }
    // Counted before any graph is opened, so that too short a list is turned down without touching
    // the files.
    if (names.size() < FEWEST) {
        return cancel(terminal, "[*] At least 2 participants required. Cancelled.\n");
    }
    for (const auto& name : names) add_participant(group, name);
    // Counted again, because a name may have been skipped: of "Ann, Bob" only one participant is
    // left if Bob has no graph.
    if (group.participants.size() < FEWEST) {
        return cancel(terminal, "[*] Fewer than 2 valid participants found. Cancelled.\n");
    }
    terminal.print("  Participants loaded: {}\n",
                   text::join(group.participants, ", ", &Participant::name));
    return true;
}

// The first blank name ends the list, so the minimum can only be tested after the loop. A blank
// description is kept as it is.
bool gather_options(GroupDecision& group) {
    auto& terminal = group.terminal;
    terminal.print("  Enter options to compare (blank name to finish):");
    for (int number = 1;; ++number) {
        const auto name = terminal.ask(fmt::format("  Option {} name: ", number));
        if (name.empty()) break;
        group.options.push_back(
            {name, terminal.ask(fmt::format("  Option {} description (optional): ", number))});
    }
    // The right side runs only if there are too few options, so the message is not printed for a
    // full list.
    return group.options.size() >= FEWEST ||
           cancel(terminal, "[*] At least 2 options required. Cancelled.\n");
}

// Stores the project first, because its id is needed for each participant and option. It throws on
// failure and is meant to be called inside `attempt`.
RecordingProject register_project(const GroupDecision& group, std::string_view name) {
    const NamedDatabase database(project_store::projects_directory(), name);
    // A name that gives no file is turned into an exception here, so that it reaches the user in
    // the same way as a database that will not open.
    if (!database.file) throw std::runtime_error("the name leads out of the projects folder");
    const project_store::ProjectDriver store(*database.file);
    const auto id = upsert_project(store, name);
    for (const auto& person : group.participants) {
        upsert_participant(store, id, person.name, person.driver.db_path());
    }
    for (const auto& option : group.options) upsert_option(store, id, option.name, option.desc);
    return {store, id};
}

// Has no result, because neither a blank name nor a failure stops the assessment. `group.project`
// is set only once the participants and options have been stored too.
void offer_project(GroupDecision& group) {
    const auto name = group.terminal.ask("  Project name for saving results (optional): ");
    if (name.empty()) return;
    if (const auto project = attempt([&] { return register_project(group, name); })) {
        group.project = *project;
        group.terminal.print("  [Project '{}' ready — results will be saved]\n", name);
    } else {
        group.terminal.print("  [!] Could not open project DB: {} — results will not be saved.\n",
                             project.error().message);
    }
}

// Tells two grades of trouble apart. A blocked participant ends the command at once, while gaps
// alone leave the choice to the user. Blocked participants are dealt with first, so nobody is
// asked about gaps in an assessment that cannot run.
bool is_ready(const GroupDecision& group) {
    auto& terminal = group.terminal;
    terminal.print("  Checking graph readiness for all participants...");
    const auto readiness =
        check_collective_readiness(group.options, group.participants, group.situation);
    // Relies on `by_person` having an entry for each name in the blocked and gap lists.
    const auto empty_boughs = [&](const std::string& name) {
        return end_labels(readiness.by_person.at(name).empty_boughs, LabelStyle::Bare);
    };
    if (!readiness.blocked.empty()) {
        terminal.print(
            "\n  [!] Assessment blocked — the following participants have no relevant commitments "
            "wired in their graph:");
        for (const auto& name : readiness.blocked) {
            // If no label comes back for a blocked person, the line reads "all domains" in place
            // of an empty end.
            terminal.print("    – {}: empty in {}", name,
                           text::or_else(empty_boughs(name), "all domains"));
        }
        return cancel(terminal,
                      "\n  Ask them to build their graph with /explore before running a collective "
                      "assessment.\n");
    }
    if (readiness.gap_persons.empty()) return true;
    terminal.print("\n  [~] Graph gaps detected for: {}", text::join(readiness.gap_persons, ", "));
    for (const auto& name : readiness.gap_persons) {
        terminal.print("    – {}: no wiring in {}", name, empty_boughs(name));
    }
    const bool proceeds =
        terminal.confirm("  Proceed with gaps? Results will be provisional. (y/n): ");
    terminal.print(proceeds ? "" : "  Cancelled.\n");
    return proceeds;
}

// A failure is caught and printed here, and the false result keeps the caller from offering to
// ratify or contest options that were not assessed.
bool assess(const GroupDecision& group) {
    auto& terminal = group.terminal;
    terminal.print("  Running assessments for {} participants × {} options...",
                   group.participants.size(), group.options.size());
    terminal.print("  This may take several minutes.\n");
    const auto assessed = attempt([&] {
        return assess_options_collective(group.options, group.participants, group.situation,
                                         decision::generate_collective_decide_narrative,
                                         group.project);
    });
    if (assessed) {
        terminal.print(trade_off_panel(*assessed));
    } else {
        terminal.print("\n[!] Collective assessment failed: {}\n",
                       inference::in_providers_words(assessed.error().message));
    }
    return assessed.ok();
}

/// Null for a blank answer, and for an unknown one, which is reported with `consequence`.
const Option* choose_option(const GroupDecision& group, std::string_view consequence) {
    const auto typed = group.terminal.ask("  > ");
    if (typed.empty()) return nullptr;
    // Case is ignored, so "plan a" finds "Plan A". The pointer leads into `group.options`, which
    // must not change while it is in use.
    const auto* option = lists::find(group.options, text::lower(typed),
                                     [](const Option& one) { return text::lower(one.name); });
    if (!option)
        group.terminal.print("  [!] '{}' not found in option set{}.\n", typed, consequence);
    return option;
}

void offer_ratification(const GroupDecision& group, const RecordingProject& project) {
    auto& terminal = group.terminal;
    terminal.print("  Ratify a decision? Enter option name to record it,");
    terminal.print("  or press Enter to leave open.");
    const auto* option = choose_option(group, " — not ratified");
    if (!option) return;
    const auto rationale =
        terminal.ask(fmt::format("  Rationale for '{}' (optional): ", option->name));
    // Saves the option's own name and not the typed text, so that the record matches the name
    // stored with the project whatever case was typed.
    save_ratified_decision(project.store, project.project_id, option->name, rationale);
    terminal.print("  [Ratified: '{}' recorded in project DB]\n", option->name);
}

// Offered whether or not an option was just ratified. A blank contester is saved as "unknown", and
// a blank reason is saved as it is.
void offer_contestation(const GroupDecision& group, const RecordingProject& project) {
    auto& terminal = group.terminal;
    terminal.print("  Contest an option? Enter option name to flag it for rights");
    terminal.print("  analysis, or press Enter to skip.");
    const auto* option = choose_option(group, "");
    if (!option) return;
    const auto contester = text::or_else(terminal.ask("  Who is contesting (name): "), "unknown");
    const auto reason = terminal.ask("  Reason for contestation: ");
    save_contested_decision(project.store, project.project_id, option->name, contester, reason);
    terminal.print("  [Contested: '{}' flagged — rights analysis", option->name);
    terminal.print("   required before this option can be ratified.]\n");
}

}  // namespace

Flow decide_collectively(Session& session, Turn&) {
    GroupDecision group{session.terminal};
    session.terminal.print("\n  COLLECTIVE DECIDE — Group option assessment\n");
    // The options are asked for only after enough participants have been found.
    if (!gather_participants(group) || !gather_options(group)) return Flow::EndTurn;
    group.situation = session.terminal.ask("\n  Decision context (optional): ");
    offer_project(group);
    // The order matters: the project is tested last, so the assessment runs and is shown even if
    // there is nowhere to save it.
    if (is_ready(group) && assess(group) && group.project) {
        offer_ratification(group, *group.project);
        offer_contestation(group, *group.project);
        // Comes after both offers, so that one checkpoint takes in whatever they saved.
        group.project->store.checkpoint();
    }
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
