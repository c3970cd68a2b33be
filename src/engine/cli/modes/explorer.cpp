/*
 * Runs the explorer at the terminal: asks for a depth, holds the interview, has the narrative
 * distilled into candidates, takes the person through them and writes the approved ones to the
 * graph. The session's explorer holds the phase and the progress, and the interview and review
 * handlers pass a message on when the phase is not theirs. A collected interview opens its review
 * within the same turn, and a finished review goes straight to the write. A failed distillation
 * leaves the narrative in place for another try, whereas a failed write abandons the explorer.
 */
#include "engine/cli/modes/explorer.hpp"

#include "engine/cli/speech.hpp"
#include "engine/seeding/candidate_card.hpp"
#include "engine/seeding/operational_extraction.hpp"
#include "engine/upkeep/entity_monitor.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using seeding::ExplorerPhase;
using Move = seeding::ReviewStep::Move;
using Outcome = seeding::InterviewStep::Outcome;

constexpr std::string_view DEPTH_MENU = R"(
┌────────────────────────────────────────────────────┐
│  EXPLORER DEPTH                                     │
├────────────────────────────────────────────────────┤
│  How deep would you like to go?                     │
│                                                    │
│  [1] Quick    — up to 8 exchanges                  │
│  [2] Standard — up to 11 exchanges                 │
│  [3] Deep     — up to 14 exchanges                 │
│                                                    │
│  (You can always stop early by typing ‘ready’)     │
└────────────────────────────────────────────────────┘)";

constexpr std::string_view BANNER = R"(
┌────────────────────────────────────────────────────┐
│  SOCRATIC EXPLORER — NARRATIVE COLLECTION         │
├────────────────────────────────────────────────────┤
│  Answer the Explorer’s questions to build your graph.  │
│  Type ‘ready’ when finished — proceeds to graph write. │
│  Type ‘done’ at any time to exit without saving.    │
│  Long input? End a line with \ to continue typing.  │
└────────────────────────────────────────────────────┘
)";

/// Each section is made of whole rows, with their frames and line breaks.
std::string boxed(std::initializer_list<std::string_view> sections) {
    // One line serves for the top, the dividers and the bottom, so the edges agree. Two sections
    // get one divider between them; a single section gets none.
    const auto line = rule("─", 52);
    return fmt::format("┌{0}┐\n{1}└{0}┘\n", line, text::join(sections, "├" + line + "┤\n"));
}

std::string collected_box(int answers) {
    // The padding shrinks as the number grows: 8 gets 21 blanks and 12 gets 20, which keeps the
    // right border in the same column.
    const auto blanks = text::repeat(" ", 22 - text::width(std::to_string(answers)));
    return boxed({fmt::format("│  NARRATIVE COLLECTED ({} exchanges){}│\n", answers, blanks),
                  "│  Analysing your ends…                               │\n"});
}

std::string completion_box(const seeding::WriteSummary& summary) {
    // Two blanks, a label of 16 characters and a count padded to 34 fill the 52 columns between
    // the borders, so a new label has to be 16 characters long as well.
    const auto row = [](std::string_view label, int count) {
        return fmt::format("│  {}{:<34}│\n", label, count);
    };
    auto counts = row("Nodes created : ", summary.nodes_created);
    // Updates and errors get a row only when there are some; created nodes and pillar mappings are
    // shown even at 0.
    if (summary.nodes_updated != 0) counts += row("Nodes updated : ", summary.nodes_updated);
    counts += row("Pillar mapped : ", summary.basal_mappings);
    if (summary.errors != 0) counts += row("Errors        : ", summary.errors);
    return boxed({"│  E2 COMPLETE                                         │\n", counts,
                  "│  Run /myends to view your updated graph.           │\n"});
}

// Gives one indented line for a node, such as "2 tasks, 1 external requirement" after its name.
// Zero counts are left out, and a node with neither gives an empty text, so it adds no line to the
// joined list.
std::string details_line(const seeding::OperationalDetails& details) {
    std::vector<std::string> parts;
    const auto add = [&](std::size_t count, std::string_view noun) {
        if (count > 0) parts.push_back(fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s"));
    };
    add(details.tasks.size(), "task");
    add(details.blockers.size(), "external requirement");
    return parts.empty() ? ""
                         : fmt::format("      {} — {}\n", details.name, text::join(parts, ", "));
}

// `proposed` marks a candidate shown again after a refinement that met the precision test; the
// other callers leave it false.
void present_candidate(Session& session, bool proposed = false) {
    const auto& explorer = session.explorer;
    e2_present_candidate(
        session.terminal, explorer.current(),
        {.idx = explorer.index(), .total = explorer.total(), .proposed = proposed});
}

void monitor_entities(Session& session, std::string_view answer) {
    const auto& contributor = session.explorer.contributor_id();
    // An empty contributor id is passed on as no contributor, so the monitor is not given a blank
    // name as if it were a real one.
    upkeep::run_entity_monitor(session.terminal, answer, session.driver,
                               session.suppressed_entities,
                               contributor.empty() ? std::nullopt : std::optional(contributor));
}

void open_review(Session& session) {
    auto& terminal = session.terminal;
    terminal.print(collected_box(session.explorer.answers_given()));
    terminal.print("[E2]: Running distillation pass…");
    const auto distilled = session.explorer.distil();
    // The interview goes on, so that nothing the person told it is lost to a failed call.
    if (!distilled) {
        return terminal.print(
            "[E2 ERROR]: The distillation failed ({}). Your narrative is kept: type ‘ready’ to try "
            "again.",
            distilled.error().message);
    }
    // Zero is a successful distillation with nothing in it, so it gets its own message, and the
    // function returns before asking for a current candidate.
    if (*distilled == 0) {
        return terminal.print(
            "[E2]: Distillation returned no candidates. Run /explore to try again.");
    }
    terminal.print("[E2]: Found {} candidate end(s) to review.\n", *distilled);
    present_candidate(session);
}

void write_approved(Session& session) {
    auto& terminal = session.terminal;
    auto& explorer = session.explorer;
    terminal.print(explorer.approved().empty()
                       ? "\n[E2]: No ends approved. Nothing written to graph.\n"
                       : "\n[E2]: Writing to graph…");
    // This runs even when nothing was approved; the message above only tells the person what to
    // expect.
    const auto summary = explorer.write(session.driver);
    // At the terminal a review ends with its write, even one that wrote nothing.
    if (explorer.phase() == ExplorerPhase::Review) explorer.abandon();
    if (!summary) return;
    terminal.print(completion_box(*summary));
    // The extraction works on newly created nodes, so a write that only updated existing ones ends
    // here.
    if (summary->created_nodes.empty()) return;
    const auto details =
        run_e2_operational_extraction(explorer.narrative(), summary->created_nodes, session.driver);
    // A missing or empty extraction is passed over in silence: the nodes are already written and
    // the completion box has been shown.
    if (details && !details->empty()) {
        terminal.print("  [+] Operational details extracted:\n{}",
                       text::join(*details, "", details_line));
    }
}

void finish_review(Session& session) {
    // An error from the write or the extraction arrives here as a value. Abandoning the explorer
    // then takes it out of review, so the next message is not read as a word on a candidate.
    if (const auto written = attempt([&] { write_approved(session); }); !written) {
        session.terminal.print("[E2 ERROR]: {}", written.error().message);
        session.explorer.abandon();
    }
}

}  // namespace

Flow start_explorer(Session& session, Turn&) {
    auto& terminal = session.terminal;
    // An interview under way is left as it is, so a repeated command neither shows the menu nor
    // calls start() over the answers already given.
    if (session.explorer.phase() == ExplorerPhase::Interview) {
        terminal.print(
            "[*] Already in Explorer mode. Continue the conversation, or type 'done' to exit.");
        return Flow::EndTurn;
    }
    terminal.print(DEPTH_MENU);
    // The depth is read on the spot, so the reply to the menu does not come round as a message and
    // cannot be mistaken for the first answer of the interview.
    const auto rules = seeding::terminal_rules(terminal.ask(">>> "));
    terminal.print(BANNER);
    terminal.print("Explorer > {}\n", session.explorer.start(session.driver, rules, session.track,
                                                             session.contributor_tag));
    return Flow::EndTurn;
}

Flow continue_interview(Session& session, Turn& turn) {
    if (session.explorer.phase() != ExplorerPhase::Interview) return Flow::Continue;
    const auto step = session.explorer.answer(turn.user_input);
    // The monitor sees only answers that drew a reply, and runs after the reply is printed, so its
    // own output comes below it.
    if (step.reply) {
        session.terminal.print("\nExplorer > {}\n", *step.reply);
        monitor_entities(session, turn.user_input);
    }
    if (step.outcome == Outcome::Stopped) {
        session.terminal.print("[EXPLORER]: Session ended. Nothing written to graph.");
    }
    if (step.outcome == Outcome::Collected) open_review(session);
    return Flow::EndTurn;
}

Flow review_candidate(Session& session, Turn& turn) {
    if (session.explorer.phase() != ExplorerPhase::Review) return Flow::Continue;
    auto& terminal = session.terminal;
    // The step is applied first and reported afterwards, so current() below already reflects it.
    // The two notices stand apart from the branches because a skip or an approval can also finish
    // the review or bring up another candidate.
    const auto step = session.explorer.review(turn.user_input);
    if (step.move == Move::Skipped) terminal.print("[E2]: Skipping ‘{}’.\n", step.skipped_name);
    if (step.unlocked_approve_all) {
        terminal.print("[E2]: You’ve approved 2 ends. Type ‘approve all’ to accept remaining "
                       "candidates as-is, "
                       "or continue reviewing one by one.\n");
    }

    if (step.move == Move::Left) {
        terminal.print("[E2]: Exited. Your narrative is preserved; nothing written to graph.");
    } else if (step.move == Move::Refined) {
        terminal.print("\nExplorer > {}\n", step.reply);
        // During a refinement the talk goes on without the card until the precision test is met; a
        // test with no result yet counts as not met.
        if (session.explorer.current().precision_met.value_or(false))
            present_candidate(session, true);
    } else if (step.finished) {
        // Leaving and refining are tested before this, so neither of them can trigger the write.
        finish_review(session);
    } else {
        present_candidate(session);
    }
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
