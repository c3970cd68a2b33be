/*
 * Guides a person through connecting a new project to ends and then stores the project with its
 * edges. The ends nearest to the description are suggested first, and the person accepts them,
 * adjusts their weights, picks others or cancels. The questions yield a list of connections
 * without touching the graph; the write happens afterwards, in one transaction. Success is
 * announced once that transaction has gone through.
 */
#include "engine/manifold/charitable_weld.hpp"

#include "engine/foundation/end_labels.hpp"
#include "graph_store/upsert.hpp"
#include "physics/ends.hpp"
#include "support/clock.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/record.hpp"
#include "support/text.hpp"

namespace velmora::engine::manifold {
namespace {

using Connections = std::vector<Connection>;

// Serves for suggested connections and for an empty answer. The prompt in `ask_weight` spells out
// 0.5 as text, so change the two together.
constexpr double CHARITABLE_WEIGHT = 0.5;
// Stored on the project node itself, apart from the weights of its edges.
constexpr double PROJECT_WEIGHT = 0.85;
constexpr text::Width RULE_WIDTH = 70;

void print_heading(Terminal& terminal, std::string_view title, std::string_view stroke) {
    terminal.print("\n{0}\n  {1}\n{0}", text::repeat(stroke, RULE_WIDTH), title);
}

Connections suggest(Terminal& terminal, const std::vector<Proximity>& nearest) {
    terminal.print("\nBased on semantic proximity, this relates to:");
    Connections suggested;
    for (const auto& [id, similarity] : nearest) {
        suggested.push_back({id, CHARITABLE_WEIGHT});
        // The size is read after the push, so the printed numbers start at 1.
        terminal.print("  {}. [{}] {} (confidence: {:.3f})", suggested.size(),
                       physics::is_bough(id) ? "PILLAR" : "FOUNDATION", end_label(id), similarity);
    }
    return suggested;
}

// Enter gives the default and a number gives itself. Other text gives a failure that each caller
// handles in its own way: `offer_custom_weights` asks again, while `ask_selection` abandons the
// whole selection.
Result<double> ask_weight(Terminal& terminal, std::string_view end_id) {
    const auto answer =
        terminal.ask(fmt::format("  Weight for {} [default 0.5]: ", end_label(end_id)));
    if (answer.empty()) return CHARITABLE_WEIGHT;
    if (const auto weight = numbers::parse_real(answer)) return *weight;
    return Failure{fmt::format("'{}' is not a number", answer)};
}

// Works on its own copy and changes weights alone, so the set of ends and their order stay as
// suggested.
Connections offer_custom_weights(Terminal& terminal, Connections connections) {
    if (!terminal.confirm("Customize weights? (y/n, default=n): ")) return connections;
    for (auto& connection : connections) {
        auto weight = ask_weight(terminal, connection.end_id);
        // Repeats for the same end until an answer parses, so the weights already given for
        // earlier ends are kept.
        while (!weight) {
            terminal.print("  [!] {}.", weight.error().message);
            weight = ask_weight(terminal, connection.end_id);
        }
        connection.weight = *weight;
    }
    return connections;
}

/// Gives the ids in the order of their numbers.
std::vector<std::string> list_ends(Terminal& terminal, const ManifoldMap& ends) {
    print_heading(terminal, "AVAILABLE BASAL ENDS", "-");
    std::vector<std::string> listed;
    // Two passes over the same map put the roots before the trunk, while the numbering runs on
    // through both. With three roots, the first trunk end is number 4, at index 3 of `listed`, and
    // `ask_selection` relies on this match.
    for (const bool boughs : {false, true}) {
        terminal.print(boughs ? "\nTRUNK (Tier 1):" : "\nROOTS (Tier 0):");
        for (const auto& [id, end] : ends) {
            if (physics::is_bough(id) != boughs) continue;
            listed.push_back(id);
            terminal.print("  {}. {}", listed.size(), end_label(id));
        }
    }
    terminal.print("\n{}", text::repeat("-", RULE_WIDTH));
    return listed;
}

Result<Connections> ask_selection(Terminal& terminal, const std::vector<std::string>& listed) {
    const auto answer = terminal.ask("Enter numbers separated by commas (e.g., 1,3,9): ");
    // The whole answer is parsed before the first weight is asked for, so a typing error in the
    // last piece shows up before the person has answered questions about the others.
    std::vector<std::int64_t> selection;
    for (const auto& piece : text::split(answer, ",")) {
        const auto number = numbers::parse_integer(piece);
        if (!number) return Failure{fmt::format("'{}' is not a whole number", text::trim(piece))};
        selection.push_back(*number);
    }

    Connections connections;
    for (const auto number : selection) {
        // A number outside the list is reported and skipped, and the rest still count: with 12
        // ends, "2,40" leaves one connection. The test has to precede the cast below, which would
        // turn zero or a negative number into a huge index.
        if (number < 1 || number > std::ssize(listed)) {
            terminal.print("  [!] Invalid selection: {}", number);
            continue;
        }
        const auto& id = listed[static_cast<std::size_t>(number - 1)];
        const auto weight = ask_weight(terminal, id);
        if (!weight) return weight.error();
        connections.push_back({id, *weight});
    }
    return connections;
}

/// Nothing when the person cancels.
std::optional<Connections> choose_connections(Terminal& terminal, std::string_view description,
                                              const ManifoldMap& ends) {
    // Computed before the menu because it is needed twice: as the offer itself and as the fallback
    // when a manual selection cannot be parsed.
    const auto suggested = suggest(terminal, get_proximity_ranking(description, ends));
    terminal.print("\nOptions:");
    terminal.print("  [a] Accept these connections (default)");
    terminal.print("  [m] Manually specify different ends");
    terminal.print("  [c] Cancel - don't create this project");
    const auto choice = terminal.ask_lower(">>> ");
    if (choice == "c") return std::nullopt;
    // Any answer other than "c" or "m" accepts the suggestions, including plain Enter.
    if (choice != "m") return offer_custom_weights(terminal, suggested);

    const auto selected = ask_selection(terminal, list_ends(terminal, ends));
    // A selection whose numbers were all out of range still counts as parsed, so it comes back
    // empty instead of falling back, and the caller turns it down.
    if (selected) return *selected;
    terminal.print("[ERROR]: Failed to parse selections: {}", selected.error().message);
    terminal.print("[FALLBACK]: Using suggested connections with default weights.");
    return suggested;
}

void write_project(const graph_store::KuzuDriver& driver, const WeldedProject& project,
                   std::string_view name, const ProjectProposal& proposal) {
    // Encoded before the transaction opens, so that the transaction is not held open while the
    // vector is worked out.
    const auto vector = json::dump(json::encode(embedding::encode(proposal.description).value()));
    const auto now = clock::now_ms();
    driver.transaction([&] {
        // The first set of properties is for a new node and the second for one that exists, so
        // welding the same id again changes `updated_at` and leaves the stored name, description
        // and embedding alone.
        graph_store::upsert_node(driver, "Project", project.project_id,
                                 {{"name", name},
                                  {"desc_text", proposal.description},
                                  {"category", proposal.category},
                                  {"embedding", vector},
                                  {"weight", PROJECT_WEIGHT},
                                  {"created_at", now}},
                                 {{"updated_at", now}});
        for (const auto& [end_id, weight] : project.connected_ends) {
            // The weight stands in both sets, so an existing edge takes the new weight but keeps
            // its `created_at`.
            graph_store::upsert_rel(driver, {"Project", project.project_id}, "FURTHERS",
                                    {"BasalEnd", end_id}, {{"weight", weight}, {"created_at", now}},
                                    {{"weight", weight}});
        }
    });
}

void announce(Terminal& terminal, const WeldedProject& project, std::string_view name) {
    for (const auto& [end_id, weight] : project.connected_ends) {
        terminal.print("  ✔ Connected to {} (weight: {})", end_label(end_id),
                       numbers::shortest(weight));
    }
    terminal.print("\n[SUCCESS]: Project '{}' created with ID: {}", name, project.project_id);
    terminal.print("           Tier: 3 (Process/Domain)");
    terminal.print("           Connections: {}", project.connected_ends.size());
}

}  // namespace

std::optional<WeldedProject> create_project_with_charitable_weld(
    Terminal& terminal, const graph_store::KuzuDriver& driver, const ProjectProposal& proposal,
    const ManifoldMap& fen_embeddings) {
    print_heading(terminal,
                  fmt::format("CHARITABLE WELD: Connecting '{}' to the Manifold", proposal.entity),
                  "=");
    // Enter keeps the offered name. A new name changes the label and the id, but the suggestions
    // and the embedding still come from the proposal's description.
    const auto name = text::or_else(
        terminal.ask("  Edit node name? (press Enter to accept, or type a new name): "),
        proposal.entity);

    const auto connections = choose_connections(terminal, proposal.description, fen_embeddings);
    if (!connections) {
        terminal.print("[CANCELLED]: Project not created.");
        return std::nullopt;
    }
    // Differs from cancelling: the person went through the choice, but no end came out of it.
    // Stopping here keeps a project without edges out of the graph.
    if (connections->empty()) {
        terminal.print("[ERROR]: No connections specified. Cannot create orphan node.");
        terminal.print("         (Constitution §1.2: 'To prevent Systemic Dust, every entity must "
                       "be sighted')");
        return std::nullopt;
    }

    // The id is derived from the name: "Night School" becomes "PROJ_NIGHT_SCHOOL". Names that
    // differ only in case, such as "night school", therefore lead to the same node and update it.
    WeldedProject project{"PROJ_" + text::replace(text::upper(name), " ", "_"), *connections};
    if (const auto written = attempt([&] { write_project(driver, project, name, proposal); });
        !written) {
        terminal.print("[CRITICAL ERROR]: Failed to create project: {}", written.error().message);
        return std::nullopt;
    }
    announce(terminal, project, name);
    return project;
}

}  // namespace velmora::engine::manifold
