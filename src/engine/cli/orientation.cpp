/*
 * Opens a conversation by reading the graph and preparing the session for its first turn. Three
 * readings, the incoherence, the heaviest projects and the strongest tensions, are filled into one
 * orientation text, which goes both to the terminal and into the transcript. If that text cannot
 * be built, the conversation starts without it.
 */
#include "engine/cli/orientation.hpp"

#include "engine/cli/prompts.hpp"
#include "engine/cli/speech.hpp"
#include "engine/manifold/standing.hpp"
#include "engine/orchestrator/integrity.hpp"
#include "engine/upkeep/suppression.hpp"
#include "graph_store/leaves.hpp"
#include "graph_store/relationships.hpp"
#include "support/fill.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using graph_store::KuzuDriver;

std::string heaviest_projects(const KuzuDriver& driver) {
    auto names = graph_store::heaviest_leaf_names(driver);
    if (names.empty()) return "none";
    // Blank names are erased so that the joined list has no gaps between its commas.
    std::erase(names, "");
    return text::join(names, ", ");
}

std::string strongest_tensions(const KuzuDriver& driver) {
    using graph_store::Tension;
    auto tensions = graph_store::strongest_tensions(driver);
    if (tensions.empty()) return "none detected";
    // A tension is dropped only when both ends lack a name. With one name it is kept, as in
    // "unknown <-> Rest (0.42)".
    std::erase_if(tensions,
                  [](const Tension& t) { return t.from_name.empty() && t.to_name.empty(); });
    return text::join(tensions, ", ", [](const Tension& t) {
        return fmt::format("{} <-> {} ({:.2f})", text::or_else(t.from_name, "unknown"),
                           text::or_else(t.to_name, "unknown"), t.weight);
    });
}

std::string orientation_of(const KuzuDriver& driver) {
    // The keys have to match the placeholders in the prompt text, so a change to either needs the
    // other.
    return fill(prompts::orientation,
                {
                    {"ie", numbers::fixed(manifold::calculate_system_ie(driver).value(), 3)},
                    {"projects", heaviest_projects(driver)},
                    {"tensions", strongest_tensions(driver)},
                });
}

}  // namespace

void open_conversation(Session& session) {
    auto& terminal = session.terminal;
    terminal.print("\n{}\n      VELMORA ENGINE: SOCRATIC DIALOGUE (v4.1)\n{}", rule(),
                   rule("=", 58));
    session.suppressed_entities = upkeep::load_suppressed_entities();
    terminal.print("[*] CANDIDATE BUFFER: Active (session harvest enabled)");

    // All three readings sit under one attempt, so a failure in any of them leaves no half-filled
    // orientation on screen or in the transcript.
    if (const auto orientation = attempt([&] { return orientation_of(session.driver); })) {
        terminal.print(*orientation);
        session.context_buffer.push_back("[SYSTEM ORIENTATION]\n" + *orientation);
    } else {
        terminal.print("[ORIENTATION ERROR]: {}", orientation.error().message);
        terminal.print("[*] Proceeding without formal orientation");
    }
    // Assigning, not appending, makes this reading the single first entry that later ones follow.
    session.ie_history = {orchestrator::get_integrity_metrics(session.driver).integrity_entropy};
}

}  // namespace velmora::engine::cli
