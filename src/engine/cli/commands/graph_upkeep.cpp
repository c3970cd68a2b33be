/*
 * Runs the commands that alter or re-measure the graph of ends from the terminal. Closing a Leaf
 * goes from choosing one, through deciding its fate, to writing its new status. The harvest review
 * ranks the aims gathered in the session, lets a model comment on them, and writes the ones the
 * person picks. Both paths share the session's driver and terminal, and the harvest also uses its
 * candidate buffer. Wherever the geometry is recalculated, the changes it has to reflect are
 * written first, because the recalculation is handed only the driver.
 */
#include "engine/cli/commands/graph_upkeep.hpp"

#include <algorithm>

#include "engine/foundation/bootstrap.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/manifold/proximity.hpp"
#include "engine/orchestrator/diagnostics.hpp"
#include "engine/orchestrator/holarchy.hpp"
#include "graph_store/completion.hpp"
#include "graph_store/leaves.hpp"
#include "support/lists.hpp"
#include "support/numbered.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using graph_store::KuzuDriver;

// An empty word is refused explicitly, since all_of holds for an empty range. A sign or a decimal
// point also fails, so "12" passes while "-1" and "1.5" do not.
bool is_number(std::string_view word) {
    return !word.empty() && std::ranges::all_of(text::decode(word), text::is_digit);
}

// ---- Closing a Leaf ----

using Leaf = graph_store::NamedLeaf;

// The returned pointer leads into the caller's vector, so that vector must outlive its use. Null
// means that no Leaf was identified.
const Leaf* choose_leaf(Terminal& terminal, const std::vector<Leaf>& leaves) {
    terminal.print("\n  Active ends:");
    for (int number = 0; const auto& leaf : leaves)
        terminal.print("  [{}] {}", ++number, leaf.name);
    const auto answer = terminal.ask_lower("\n  Enter number or name: ");
    // An answer made only of digits is taken as a list number and never tried as part of a name.
    if (is_number(answer)) return numbered(leaves, answer);
    // The answer is already in lower case, so lowering each name makes the match ignore case:
    // "thes" finds "Write Thesis".
    return lists::find(leaves, true, [&](const Leaf& leaf) {
        return text::contains(text::lower(leaf.name), answer);
    });
}

// Unlike abandon, this does not recalculate the geometry, as a completed Leaf's effects are meant
// to persist in the graph.
void complete(Session& session, const Leaf& leaf) {
    graph_store::complete_leaf(session.driver, leaf.id);
    session.terminal.print("\n  [✓] '{}' marked complete.", leaf.name);
    session.terminal.print("  It will appear in your victory display at next boot.\n");
}

// Returns true when the Leaf may be abandoned: at once if it has no active sub-tasks, otherwise
// only if the person confirms after seeing their names. It changes nothing itself.
bool accepts_orphans(Session& session, const Leaf& leaf) {
    auto& terminal = session.terminal;
    // A Leaf furthers another only as its sub-task.
    const auto orphans = graph_store::active_subtask_names(session.driver, leaf.id);
    if (orphans.empty()) return true;
    terminal.print("\n  [WARNING]: Abandoning '{}' orphans:", leaf.name);
    for (const auto& orphan : orphans) terminal.print("    • {}", orphan);
    terminal.print("  These ends currently further it and will lose their upward path.");
    return terminal.confirm("  Proceed with abandon? (y/n): ");
}

void abandon(Session& session, const Leaf& leaf) {
    graph_store::set_leaf_status(session.driver, leaf.id, graph_store::ProjectStatus::Abandoned);
    session.terminal.print("\n  [✗] '{}' marked abandoned.", leaf.name);
    // The status must be written before this call, or the walk would still count the Leaf as it
    // was.
    recalculate_holarchic_geometry(session.driver);
    session.terminal.print();
}

void decide_fate(Session& session, const Leaf& leaf) {
    auto& terminal = session.terminal;
    terminal.print("\n  '{}'", leaf.name);
    terminal.print("  (c) Complete — achieved, effects persist in graph");
    terminal.print("  (a) Abandon  — dropped before completion, remove from physics");
    const auto answer = terminal.ask_lower("  >>> ");
    if (answer == "c") return complete(session, leaf);
    // When the person declines to orphan the sub-tasks, the condition fails and control reaches
    // the cancel message below, just as it does for an unknown answer. Nothing has been written by
    // then.
    if (answer == "a" && accepts_orphans(session, leaf)) return abandon(session, leaf);
    terminal.print("  [CANCELLED]");
}

// ---- The harvest ----

using Harvest = std::vector<HarvestCandidate>;

// The comment is advice only: if the model gives none, an error line is printed and the review
// goes on to the selection. The prompt combines the ranked candidates with the last three entries
// of the context buffer.
void comment_on(Session& session, const Harvest& ranked) {
    const auto recent_context = text::join(lists::last(session.context_buffer, 3), " ");
    const auto comment =
        ask_text(build_candidates_prompt(ranked, recent_context),
                 {.max_tokens = 400, .temperature = 0.5}, {.strip_artifacts = true});
    session.terminal.print(comment ? "\nVelmora > " + *comment
                                   : "[LLM ERROR]: no response from the model");
}

// Returns copies of the chosen candidates. An empty result covers both a refusal and an answer in
// which no word named a candidate.
Harvest choose_candidates(Terminal& terminal, const Harvest& ranked) {
    const auto selection =
        terminal.ask_lower("\nEnter numbers to add (e.g. '1 3'), 'all', or 'none': ");
    if (selection == "all") return ranked;
    // There is no early return here: neither an empty answer nor "none" contains a number, so the
    // loop below adds nothing and the result stays empty.
    if (selection.empty() || selection == "none") terminal.print("[*] No nodes committed.");
    Harvest chosen;
    for (const auto& word : text::words(selection)) {
        // Words that are not plain numbers, and numbers that find no candidate, are skipped
        // without a message. With three candidates, "1 and 3" gives the first and the third.
        const auto* candidate = is_number(word) ? numbered(ranked, word) : nullptr;
        if (candidate) chosen.push_back(*candidate);
    }
    return chosen;
}

void commit(Session& session, const HarvestCandidate& candidate) {
    const auto& aim = candidate.normalized;
    // The parent is the end that find_semantic_parent picks for the candidate's vector among the
    // embeddings held by the session.
    const auto parent = manifold::find_semantic_parent(candidate.vector, session.fen_embeddings);
    const auto written = orchestrator::commit_to_holarchy(
        session.driver, {.description = aim, .vector = candidate.vector, .parent = parent});
    if (!written) {
        // Returning here skips the removal below, so a candidate leaves the buffer only after it
        // has been written.
        return session.terminal.print("  [!] Failed to commit '{}': {}", aim,
                                      written.error().message);
    }
    session.terminal.print("  [+] Committed: '{}' -> anchored to '{}'", aim, parent.end_id);
    session.candidate_buffer.remove(aim);
}

}  // namespace

Flow close_leaf(Session& session, Turn&) {
    const auto leaves = graph_store::active_leaves(session.driver);
    if (leaves.empty()) {
        session.terminal.print("[COMPLETE]: No active ends in graph.");
    } else if (const auto* leaf = choose_leaf(session.terminal, leaves)) {
        // The pointer leads into the local list of leaves, which lives until this handler returns.
        decide_fate(session, *leaf);
    } else {
        session.terminal.print("[COMPLETE]: Could not identify that end.");
    }
    return Flow::EndTurn;
}

Flow review_harvest(Session& session, Turn&) {
    auto& terminal = session.terminal;
    if (!session.candidate_buffer.has_candidates()) {
        terminal.print("[*] No candidates accumulated yet this session.");
        terminal.print("    Talk freely - the system will track recurring themes.");
        return Flow::EndTurn;
    }
    const auto ranked = session.candidate_buffer.get_ranked_candidates();
    terminal.print(format_candidates_for_display(ranked));
    comment_on(session, ranked);
    const auto chosen = choose_candidates(terminal, ranked);
    if (chosen.empty()) return Flow::EndTurn;

    terminal.print("\n[COMMITTING {} node(s) to graph...]", chosen.size());
    // The chosen candidates are copies, so commit can remove entries from the buffer without
    // disturbing this loop.
    for (const auto& candidate : chosen) commit(session, candidate);
    // One recalculation after the whole batch is enough, and it covers every node just written. It
    // also runs if some of the commits failed.
    recalculate_holarchic_geometry(session.driver);
    terminal.print("[*] Geometry recalculated.");
    return Flow::EndTurn;
}

Flow synchronize_manifold(Session& session, Turn&) {
    session.terminal.print("[*] Realigning Manifold Ends...");
    // Realigning comes first so that the geometry is worked out from the realigned ends.
    synchronize_manifold_ends(session.driver);
    recalculate_holarchic_geometry(session.driver);
    return Flow::EndTurn;
}

Flow walk_geometry(Session& session, Turn&) {
    session.terminal.print("[*] Force-walking the Holarchic Tiers...");
    recalculate_holarchic_geometry(session.driver);
    // The audit follows the recalculation, so it examines the fresh geometry rather than the
    // previous one.
    orchestrator::run_geometric_audit(session.driver);
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
