/*
 * Hands a turn over to the reports, the graph map and the mediation, passing on the session's
 * driver and terminal. Most handlers only choose whose data to show and leave the content to the
 * report code. What differs is how each treats a missing report and whether it limits the result
 * to one contributor. The map alone leaves something behind on the session, as its viewer must
 * outlast the turn.
 */
#include "engine/cli/commands/reports.hpp"

#include "engine/counsel/assistance.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/reports/justification.hpp"
#include "vantage/ends_report.hpp"
#include "vantage/maxim_registry.hpp"
#include "vantage/tension_report.hpp"
#include "vantage/terminal_mediation.hpp"

namespace velmora::engine::cli {
namespace {

/// A personal graph is all its owner's, whatever persona they speak as.
std::optional<std::string> reported_contributor(const Session& session) {
    // No value means that the report is not narrowed to a contributor. Only in an organization
    // session does the tag select one.
    if (!session.is_organization()) return std::nullopt;
    return session.contributor_tag;
}

}  // namespace

Flow show_registry(Session& session, Turn&) {
    vantage::Display display(session.terminal);
    // It prints its own failure.
    std::ignore = display_registry(session.driver, display, reported_contributor(session));
    return Flow::EndTurn;
}

Flow show_justification(Session& session, Turn& turn) {
    session.terminal.print(reports::generate_mjr(session.driver, turn.argument));
    return Flow::EndTurn;
}

Flow show_tensions(Session& session, Turn&) {
    vantage::Display display(session.terminal);
    // Without a report nothing is printed from here, and the turn ends as usual.
    if (const auto report = vantage::get_tension_report(session.driver)) {
        display_tension_report(display, *report);
    }
    return Flow::EndTurn;
}

Flow show_ends(Session& session, Turn&) {
    vantage::Display display(session.terminal);
    // The ends report takes a plain string, so the absence of a contributor is passed as an empty
    // one.
    const auto contributor = reported_contributor(session).value_or("");
    if (const auto report = vantage::get_ends_report(session.driver, contributor)) {
        display_ends_report(display, *report, session.is_organization());
    }
    return Flow::EndTurn;
}

Flow show_map(Session& session, Turn&) {
    // The viewer is built on first use and owned by the session, so a repeated command opens the
    // browser on the same one instead of starting another.
    if (!session.map) session.map = std::make_unique<viewer::Viewer>(session.driver);
    session.map->open_browser();
    session.terminal.print("[GRAPH]: Visualization running at {}", session.map->url());
    session.terminal.print("[GRAPH]: Press Ctrl-C or close the terminal to stop the server.");
    return Flow::EndTurn;
}

Flow mediate(Session& session, Turn&) {
    // The mediation receives call_llm as an argument, so it uses the engine's model access without
    // choosing one itself.
    vantage::mediation_session(session.driver, call_llm, session.terminal, session.contributor_tag);
    return Flow::EndTurn;
}

Flow suggest_maxim(Session& session, Turn&) {
    auto& terminal = session.terminal;
    // Unlike show_tensions, which passes over a missing report, this one needs it: value() throws
    // if there is none, and the handler does not catch that.
    const auto report = vantage::get_tension_report(session.driver).value();
    // Without a tension there is nothing to base a maxim on, so the model is not consulted.
    if (report.hot_nodes.empty()) {
        terminal.print(
            "[*] No cross-stakeholder tensions in graph. Seed a scenario or log concerns first.");
        return Flow::EndTurn;
    }
    terminal.print("\n[*] Consulting graph for maxim suggestion...");
    const auto maxim = counsel::suggest_tension_maxim(report, counsel::Frontend::Terminal).value();
    terminal.print("\n  Suggested maxim:\n  “{}”", maxim);
    terminal.print("\n  [Bring this to the Socratic path or run /test to evaluate directly]\n");
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
