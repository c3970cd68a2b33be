/*
 * Answers the commands that report on the graph or draw on such a report. The ends, tensions and
 * registry handlers render through displayed, which gathers the text in memory and replies with
 * it; the other two reply with their text directly. Reports that fail are thrown by value() or
 * or_throw(), and the guard around the handler answers them.
 */
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "engine/counsel/assistance.hpp"
#include "engine/reports/justification.hpp"
#include "vantage/ends_report.hpp"
#include "vantage/maxim_registry.hpp"
#include "vantage/tension_report.hpp"
#include "web/dialogue/commands/command.hpp"

namespace velmora::web::dialogue::commands {
namespace {

/// Answers with what the terminal would show, less its colours.
template <class Show>
TurnResponse displayed(const Command& command, Show show) {
    std::ostringstream report;
    vantage::Display display(report, vantage::Colour::Off);
    show(display);
    return command.reply(report.view());
}

}  // namespace

TurnResponse show_ends(const Command& command) {
    const auto report = vantage::get_ends_report(command.driver, command.contributor()).value();
    return displayed(command, [&](auto& display) {
        display_ends_report(display, report, command.is_organization());
    });
}

TurnResponse show_tensions(const Command& command) {
    const auto report = vantage::get_tension_report(command.driver).value();
    return displayed(command, [&](auto& display) { display_tension_report(display, report); });
}

TurnResponse show_registry(const Command& command) {
    // contributor() would give empty text on a personal graph; nullopt says instead that there is
    // no contributor to go by.
    const auto contributor =
        command.is_organization() ? std::optional(command.contributor()) : std::nullopt;
    return displayed(command, [&](auto& display) {
        // Throws before displayed builds its reply, so a registry that fails half-way is not shown
        // in part.
        display_registry(command.driver, display, contributor).or_throw();
    });
}

TurnResponse show_justification(const Command& command) {
    return command.reply(engine::reports::generate_mjr(command.driver, command.args));
}

TurnResponse suggest_maxim(const Command& command) {
    const auto report = vantage::get_tension_report(command.driver).value();
    // Without hot nodes there is no tension to base a maxim on, so no suggestion is asked for.
    if (report.hot_nodes.empty()) {
        return command.reply(
            "No cross-stakeholder tensions in graph. Seed a scenario or log concerns first.");
    }
    return command.reply(fmt::format(
        "Suggested maxim:\n\n“{}”\n\nBring this to the Socratic dialogue or run /test to evaluate "
        "directly.",
        engine::counsel::suggest_tension_maxim(report, engine::counsel::Frontend::Web).value()));
}

}  // namespace velmora::web::dialogue::commands
