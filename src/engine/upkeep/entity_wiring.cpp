/*
 * Connects an outside entity to the nodes it hinders. Names from the graph are offered to a model,
 * its choice of names and a weight are read back, the names are resolved to nodes, and the
 * entity's node and its HINDERS relations are written in one transaction. Nothing is written until
 * at least one target is found, so a wiring that stops earlier leaves the graph as it was. The
 * entity's type decides its table, the prompt and the tables that may be targets.
 */
#include "engine/upkeep/entity_wiring.hpp"

#include <array>
#include <vector>

#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/upkeep/prompts.hpp"
#include "graph_store/upsert.hpp"
#include "inference/provider.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/record.hpp"
#include "support/text.hpp"

namespace velmora::engine::upkeep {
namespace {

using graph_store::KuzuDriver;
using Names = std::vector<std::string>;

constexpr std::array<std::string_view, 5> OFFERED_TABLES{"BasalEnd", "Project", "Person",
                                                         "Contributor", "Entity"};
// Counts across the tables together, in the order above, so the last ones are cut first: 12
// BasalEnd and 20 Project nodes leave room for 18 projects and for no Person, Contributor or
// Entity.
constexpr std::size_t MAX_OFFERED = 30;

struct Kind {
    std::string_view table;
    std::string_view id_prefix;
    std::string_view prompt;
    /// The tables that the schema lets it hinder.
    std::vector<std::string_view> target_tables;
};

// The comparison is exact, so whatever is not "ACTOR" becomes a Threat, which can hinder projects
// alone.
Kind kind_of(const OutsideEntity& entity) {
    if (entity.type == "ACTOR") {
        return {"Entity", "ACTOR", prompts::actor_wiring, {"BasalEnd", "Project"}};
    }
    return {"Threat", "THREAT", prompts::threat_wiring, {"Project"}};
}

struct Node {
    std::string table;
    std::string id;
    std::string name;
};

/// The tables are this file's own constants.
std::vector<Node> named_nodes(const KuzuDriver& driver, std::span<const std::string_view> tables) {
    std::vector<Node> nodes;
    // A label cannot be a query parameter, so the table goes into the text of the query, and a
    // name from outside must not be passed here.
    for (const auto table : tables) {
        lists::append(
            nodes,
            driver.query<Node>(fmt::format(
                "MATCH (n:{}) WHERE n.name IS NOT NULL RETURN label(n), n.id, n.name", table)));
    }
    return nodes;
}

/// The offered name that the model meant: "care" stands for "Bough: Care".
std::string canonical_name(std::string_view chosen, const Names& offered) {
    const auto name = text::trim(chosen);
    const auto wanted = text::upper(name);
    // Goes from the back, so when several candidates fit, the last one offered wins. For "care",
    // "BOUGH: CARE" differs as a whole but matches after the separator. The emptiness test keeps a
    // blank choice from fitting a candidate with nothing there.
    for (const auto& candidate : offered | std::views::reverse) {
        const auto full = text::upper(candidate);
        if (full == wanted || (!wanted.empty() && text::after(full, ": ") == wanted)) {
            return candidate;
        }
    }
    // A name that was not offered goes back trimmed; resolve can still find it among the admitted
    // nodes, which are not capped.
    return name;
}

struct Wiring {
    Names hinders;
    double weight = 0.0;
    std::string rationale;
};

Result<Wiring> read_wiring(const Reply& reply) {
    if (reply.failed()) return Failure{reply.failure()->message};
    const auto answer = read_map(reply);
    if (!answer) return Failure{"the reply is not a JSON object"};

    const auto hinders = json::field(*answer, "hinders");
    // A missing, null or empty list is a valid answer with no names, which the caller reports as
    // no targets found; a filled value of another shape is a failure.
    const auto names = hinders.truthy() ? json::decode<Names>(hinders.value()) : Names();
    if (!names) return Failure{"hinders is not a list of names"};
    const auto given_weight = json::field(*answer, "weight");
    // An absent weight means 0.5, whereas one that is present but unreadable fails the whole
    // answer.
    const auto weight = given_weight.absent() ? 0.5 : json::to_number(given_weight.value());
    if (!weight) return Failure{"the weight is not a number"};
    return Wiring{*names, *weight, json::field(*answer, "rationale").plain_or()};
}

Result<Wiring> ask_wiring(const OutsideEntity& entity, const Names& offered) {
    const auto listing = bulleted(offered, "- ");
    const auto prompt =
        fill(kind_of(entity).prompt, {{"name", entity.name},
                                      {"type", entity.type},
                                      {"ends", text::or_else(listing, "(graph is empty)")}});
    return read_wiring(
        call_llm(prompt, {.max_tokens = 300, .temperature = 0.2, .thinking = Thinking::None}));
}

struct Targets {
    /// Those of the chosen names that stand for a node.
    Names names;
    std::vector<Node> nodes;
};

// Offered and admitted differ: a Person may be offered and chosen, but drops out here unless a
// node in a target table shares the name. One name may stand for several nodes, and all of them
// become targets.
Targets resolve(const Names& chosen, const Names& offered, const std::vector<Node>& admitted) {
    Targets targets;
    for (const auto& choice : chosen) {
        const auto name = canonical_name(choice, offered);
        const auto nodes = lists::filter(admitted, [wanted = text::lower(name)](const Node& node) {
            return text::lower(node.name) == wanted;
        });
        if (!nodes.empty()) targets.names.push_back(name);
        lists::append(targets.nodes, nodes);
    }
    return targets;
}

/// Gives the node's id.
std::string ensure_node(const KuzuDriver& driver, const OutsideEntity& entity,
                        std::string_view rationale,
                        const std::optional<std::string>& contributor_id) {
    const auto kind = kind_of(entity);
    const auto known = named_nodes(driver, {&kind.table, 1});
    // An entity already in its table is used again, and its stored rationale stays as it is.
    if (const auto* node = lists::find(known, entity.name, &Node::name)) return node->id;

    const auto now = clock::now_ms();
    // The id carries seconds while created_at keeps milliseconds: the threat "rising rent" at 5000
    // ms becomes THREAT_RISING_RENT_5.
    const auto id = fmt::format("{}_{}_{}", kind.id_prefix,
                                text::replace(text::upper(entity.name), " ", "_"), now / 1000);
    graph_store::upsert_node(driver, kind.table, id,
                             {{"name", entity.name},
                              {"type", entity.type},
                              {"rationale", rationale},
                              {"contributor", contributor_id},
                              {"created_at", now}},
                             {});
    return id;
}

void write_entity(const KuzuDriver& driver, const OutsideEntity& entity, const Wiring& wiring,
                  const Targets& targets, const std::optional<std::string>& contributor_id) {
    // One transaction, so that a relation that fails does not leave a new node behind without its
    // relations. The node comes first because the relations need its id.
    driver.transaction([&] {
        const auto id = ensure_node(driver, entity, wiring.rationale, contributor_id);
        for (const auto& target : targets.nodes) {
            graph_store::upsert_rel(driver, {kind_of(entity).table, id}, "HINDERS",
                                    {target.table, target.id},
                                    {{"weight", wiring.weight}, {"created_at", clock::now_ms()}},
                                    {{"weight", wiring.weight}});
        }
    });
}

bool give_up(std::string_view reason) {
    console::line("[ENTITY MONITOR]: {}", reason);
    return false;
}

}  // namespace

bool wire_threat_to_graph(const OutsideEntity& entity, const KuzuDriver& driver,
                          const std::optional<std::string>& contributor_id) {
    const auto offered =
        lists::map(lists::first(named_nodes(driver, OFFERED_TABLES), MAX_OFFERED), &Node::name);
    const auto wiring = ask_wiring(entity, offered);
    if (!wiring) return give_up("Wiring call failed: " + wiring.error().message);
    if (wiring->hinders.empty()) {
        return give_up(fmt::format("{} found no targets for '{}' in the graph.",
                                   inference::resolved_provider_label(), entity.name));
    }

    const auto kind = kind_of(entity);
    const auto targets = resolve(wiring->hinders, offered, named_nodes(driver, kind.target_tables));
    // Without this test a node could be written that hinders nothing.
    if (targets.nodes.empty()) {
        return give_up(fmt::format("Could not resolve target IDs for {}.",
                                   json::literal(json::encode(wiring->hinders))));
    }

    // Turns a throw during the write into an error, so that it is reported and answered with false
    // like the other failures. The reads of the graph above are not covered, and what they throw
    // goes to the caller.
    const auto written =
        attempt([&] { write_entity(driver, entity, *wiring, targets, contributor_id); });
    if (!written) return give_up("Graph write failed: " + written.error().message);
    console::line("[ENTITY MONITOR]: '{}' ({}) → HINDERS {} (weight {:.2f})", entity.name,
                  kind.table, json::literal(json::encode(targets.names)), wiring->weight);
    if (!wiring->rationale.empty()) console::line("  Rationale: {}", wiring->rationale);
    return true;
}

}  // namespace velmora::engine::upkeep
