/*
 * Runs the program from the launch menu to the closing of the graph. The menu's choice names the
 * graph to open; the conversation starts only after the schema, the ends and a diagnostic have
 * been dealt with on that graph. Exceptions from the opening, the preparation and the conversation
 * all end in run_program, which chooses the exit status and closes whatever was opened.
 */
#include "engine/cli/boot.hpp"

#include <cstdlib>
#include <optional>

#include "engine/cli/launch_menu.hpp"
#include "engine/cli/loop.hpp"
#include "engine/cli/orientation.hpp"
#include "engine/foundation/bootstrap.hpp"
#include "engine/manifold/proximity.hpp"
#include "engine/orchestrator/diagnostics.hpp"
#include "engine/reports/startup_displays.hpp"
#include "graph_store/manifold.hpp"
#include "physics/ends.hpp"
#include "support/interrupt.hpp"
#include "vantage/terminal_mediation.hpp"

namespace velmora::engine::cli {
namespace {

using graph_store::KuzuDriver;

// Leaving the menu by Ctrl-C or by the end of the input gives an empty result. No graph is open at
// that point, so nothing needs closing.
std::optional<Launch> ask_for_launch(Terminal& terminal) {
    try {
        return choose_launch(terminal);
    } catch (const Interrupted&) {
        terminal.print();
    } catch (const EndOfInput&) {
        terminal.print();
    }
    return std::nullopt;
}

void identify_contributor(Session& session, std::string_view org_db_name) {
    session.contributor_tag = choose_contributor(session.terminal, session.driver);
    session.terminal.print("\n[ORG MODE]: Org: {}  |  Contributor: {}", org_db_name,
                           session.contributor_tag);
    session.terminal.print("[ORG MODE]: /registry  /propose  /assess  /context available\n");
}

// The schema is set up before the ends are counted and synchronized. The result is true only if
// the diagnostic yields a value; what that value says is not looked at here.
bool restore_manifold(Terminal& terminal, const KuzuDriver& driver) {
    initialize_manifold_schema(driver);
    // The count decides only whether the notice is printed. The synchronization below runs either
    // way.
    if (const auto ends = graph_store::count_ends(driver); ends < physics::ENDS.size()) {
        terminal.print("[!] Holarchy incomplete ({}/16). Re-seeding 16 Vital Organs...", ends);
    }
    terminal.print("[1/5] Running Metabolic Pulse (Synchronization)...");
    synchronize_manifold_ends(driver);
    orchestrator::run_geometric_audit(driver);

    terminal.print("[2/5] Checking Manifold Integrity...");
    return orchestrator::run_diagnostic(driver).has_value();
}

void announce_mediations(const Session& session) {
    const auto pending =
        vantage::get_pending_mediation_sessions(session.driver, session.contributor_tag);
    // A lookup that gives no value is passed over as quietly as an empty list, so it does not stop
    // the start.
    if (!pending || pending->empty()) return;
    session.terminal.print(
        "[MEDIATION]: {} session(s) pending your response — run /mediate to continue.",
        pending->size());
}

int converse(Terminal& terminal, const KuzuDriver& driver, const Launch& launch) {
    Session session{.terminal = terminal,
                    .driver = driver,
                    .track = launch.track,
                    .contributor_tag = launch.contributor_tag};
    // The contributor has to be known before the mediations are announced, because they are looked
    // up by this tag.
    if (session.is_organization()) identify_contributor(session, launch.org_db_name);
    // A failed check ends the run here, before the map is loaded or any turn is taken. The caller
    // still closes the graph.
    if (!restore_manifold(terminal, driver)) {
        terminal.print("\n[CRITICAL]: Manifold unstable. Aborting.");
        return EXIT_FAILURE;
    }

    terminal.print("[3/5] Calibrating Field of Force (Manifold Map)...");
    session.fen_embeddings = manifold::get_manifold_map(driver);
    seed_universal_ends(driver);

    terminal.print("[4/5] Running Teleological X-Ray...");
    reports::run_teleological_audit(driver, terminal);
    reports::display_victories(driver, terminal);
    if (session.is_organization()) announce_mediations(session);
    reports::print_startup_sanity_check(terminal);

    terminal.print("[5/5] Launching Velmora Interface...");
    terminal.print("Done. Coherence active.\n");
    open_conversation(session);
    take_turns(session);
    return EXIT_SUCCESS;
}

}  // namespace

int run_program(Terminal& terminal) {
    const auto launch = ask_for_launch(terminal);
    if (!launch) return EXIT_FAILURE;

    // Declared outside the try block, so that the closing code after the handlers can reach it
    // however the block is left.
    std::optional<KuzuDriver> driver;
    // Ctrl-C or the end of the input cuts converse short before it returns a status, so this
    // success value is what the program then reports.
    int status = EXIT_SUCCESS;
    try {
        terminal.print("[1/5] Connecting to Knowledge Graph ({})...", launch->active_db);
        driver = graph_store::open_or_make_graph(launch->active_db, nullptr);
        status = converse(terminal, *driver, *launch);
    } catch (const Interrupted&) {
        terminal.print("\n\n[USER INTERRUPT]: System hibernating.");
    } catch (const EndOfInput&) {
        terminal.print();
    } catch (const std::exception& error) {
        // The two ordinary ways to leave are caught before this general handler, which alone among
        // them turns the status into a failure.
        terminal.print("\n[CRITICAL BOOT FAILURE]: {}", error.what());
        status = EXIT_FAILURE;
    }
    // The optional is still empty if opening the graph threw, and then there is nothing to close
    // and no goodbye.
    if (driver) {
        driver->close();
        terminal.print("\nConnection closed. Coherence maintained. Goodbye.");
    }
    return status;
}

}  // namespace velmora::engine::cli
