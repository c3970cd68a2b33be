/*
 * Spots outside entities in a message and lets the person decide on those that are new. A model
 * names the entities, and each is checked against the suppressed names and the graph, shown in a
 * box and then wired, declined or silenced for good. The caller's set of suppressed names is
 * shared state: a "never" changes it in place and saves it, so it holds for later entities and
 * later calls.
 */
#include "engine/upkeep/entity_monitor.hpp"

#include <tuple>
#include <vector>

#include "engine/foundation/llm.hpp"
#include "engine/upkeep/entity_wiring.hpp"
#include "engine/upkeep/prompts.hpp"
#include "inference/provider.hpp"
#include "support/attempt_aloud.hpp"
#include "support/fill.hpp"
#include "support/interrupt.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine::upkeep {
namespace {

// Compared with the trimmed length: nine characters are passed over without a model call, ten are
// examined.
constexpr std::size_t SHORTEST_MESSAGE = 10;
constexpr text::Width NOTE_WIDTH = 54;

std::vector<OutsideEntity> extract_entities(std::string_view message) {
    const Json answer = ask_map(fill(prompts::entity_extraction, {{"message", message}}),
                                {.max_tokens = 300, .temperature = 0.1, .thinking = Thinking::None})
                            .value_or(Json());
    std::vector<OutsideEntity> entities;
    for (const auto& item : json::field(answer, "entities").items()) {
        // An entity without a type is taken for a threat; one without a name is dropped, as it
        // could be neither looked up nor shown.
        OutsideEntity entity{.name = text::trim(json::field(item, "name").text_or()),
                             .type = json::field(item, "type").text_or("THREAT")};
        if (!entity.name.empty()) entities.push_back(std::move(entity));
    }
    return entities;
}

void show_note(Terminal& terminal, const OutsideEntity& entity) {
    const auto type = text::lower(entity.type);
    // Judged by the first letter: "an actor", "a threat".
    const auto article = text::starts_with_any(type, {"a", "e", "i", "o", "u"}) ? "an" : "a";
    terminal.print("\n  ┌─ GRAPH NOTE {}┐", text::repeat("─", NOTE_WIDTH - 11));
    for (const auto& line : {fmt::format("  '{}' came up but isn't in your graph.", entity.name),
                             fmt::format("  Add as {} {} node? (y/e/n/never)", article, type)}) {
        terminal.print("  │{}│", text::pad_right(line, NOTE_WIDTH));
    }
    terminal.print("  └{}┘", text::repeat("─", NOTE_WIDTH));
}

enum class Choice { Add, Decline, Never };

/// The person may rename the entity on the way to adding it.
Choice ask_choice(Terminal& terminal, OutsideEntity& entity) {
    try {
        const auto answer = terminal.ask_lower("  >>> ");
        if (answer == "never") return Choice::Never;
        // Anything but "y", "e" or "never" declines, a blank answer included.
        if (answer != "e") return answer == "y" ? Choice::Add : Choice::Decline;
        // A blank answer keeps the name.
        entity.name =
            text::or_else(terminal.ask(fmt::format("  Name [{}]: ", entity.name)), entity.name);
        return Choice::Add;
    } catch (const Interrupted&) {
        return Choice::Decline;
    } catch (const EndOfInput&) {
        return Choice::Decline;
    }
}

void offer(Terminal& terminal, OutsideEntity entity, const graph_store::KuzuDriver& driver,
           SuppressedEntities& suppressed, const std::optional<std::string>& contributor_id) {
    // Taken before the person can rename the entity; suppressed names are kept and looked up in
    // lower case.
    const auto lower_name = text::lower(entity.name);
    if (suppressed.contains(lower_name) || entity_in_graph(entity.name, driver)) return;
    show_note(terminal, entity);
    const auto choice = ask_choice(terminal, entity);
    if (choice == Choice::Never) {
        suppressed.insert(lower_name);
        save_suppressed_entities(suppressed);
        terminal.print("  [NOTED]: '{}' will not be suggested again.", entity.name);
    } else if (choice == Choice::Add) {
        // Printed first because the wiring waits on a model.
        terminal.print("  [ENTITY MONITOR]: Consulting {} on wiring…",
                       inference::resolved_provider_label());
        // The result can be dropped, as the call prints its own outcome.
        wire_threat_to_graph(entity, driver, contributor_id);
    }
}

}  // namespace

void run_entity_monitor(Terminal& terminal, std::string_view user_input,
                        const graph_store::KuzuDriver& driver, SuppressedEntities& suppressed,
                        const std::optional<std::string>& contributor_id) {
    if (text::length(text::trim(user_input)) < SHORTEST_MESSAGE) return;
    for (const auto& entity : extract_entities(user_input)) {
        // Wrapped entity by entity, so that a failure on one does not cost the person the rest.
        std::ignore = attempt_aloud("[ENTITY MONITOR]: ", [&] {
            offer(terminal, entity, driver, suppressed, contributor_id);
        });
    }
}

bool entity_in_graph(std::string_view name, const graph_store::KuzuDriver& driver) {
    // A part of a name is enough: "Ann" counts as present when a node is called "Joanna".
    return driver.count("MATCH (n) WHERE toLower(n.name) CONTAINS toLower($name) RETURN count(n)",
                        {{"name", name}}) > 0;
}

}  // namespace velmora::engine::upkeep
