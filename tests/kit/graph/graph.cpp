/*
 * Sets up one graph database with its schema per test program and copies its file for each test
 * that asks, so the set-up is paid for once. The add_ helpers write nodes through one shared
 * function and then link them to what they further. Links go through `add_edge`, which reads the
 * labels of both ends from the graph, so a parent must be there before the node that furthers it.
 */
#include "kit/graph/graph.hpp"

#include "graph_store/manifold.hpp"
#include "graph_store/stored_values.hpp"
#include "kit/sandbox.hpp"

namespace velmora::kit {
namespace {

namespace fs = std::filesystem;

using graph_store::KuzuDriver;
using graph_store::Properties;

struct Original {
    Original() {
        // Has its own capture, as `seeded_graph_file` may be the first caller and makes none.
        const ConsoleCapture silence;
        graph_store::initialize_manifold_schema_kuzu(graph_store::get_driver(file));
    }

    // Stays above `file`, whose initializer uses it.
    TemporaryFolder folder;
    fs::path file = folder / "seeded_original.db";
};

void add_node(const KuzuDriver& graph, std::string_view label, std::string_view id,
              std::string_view name, Properties properties, const Properties& more) {
    properties.set("name", name);
    properties.set("created_at", clock::now_ms());
    // Comes last so that the caller's values win: a Leaf given a weight of 0.9 keeps that and not
    // 0.5.
    for (const auto& [key, value] : more) properties.set(key, value);
    graph_store::upsert_node(graph, label, id, properties);
}

std::string label_of(const KuzuDriver& graph, std::string_view id) {
    auto label =
        graph.query_one<std::string>("MATCH (n) WHERE n.id = $id RETURN label(n)", {{"id", id}});
    if (!label) throw std::invalid_argument(fmt::format("The graph has no node '{}'.", id));
    return *label;
}

void wire(const KuzuDriver& graph, std::string_view from, std::string_view to) {
    if (to.empty()) return;
    add_edge(graph, from, "FURTHERS", to, {{"weight", 1.0}, {"created_at", clock::now_ms()}});
}

}  // namespace

fs::path seeded_graph_file(const fs::path& file) {
    // Built on the first call and kept until the program ends.
    static const Original original;
    const auto path = settings::data_directory() / file;
    database::copy_database(original.file, path);
    return path;
}

KuzuDriver seeded_graph(const fs::path& file) {
    const ConsoleCapture silence;
    return graph_store::get_driver(seeded_graph_file(file));
}

void add_leaf(const KuzuDriver& graph, std::string_view id, std::string_view name,
              std::string_view furthers, const Properties& more) {
    add_node(graph, "Project", id, name,
             {{"status", graph_store::ProjectStatus::Active}, {"weight", 0.5}}, more);
    wire(graph, id, furthers);
}

void add_branch(const KuzuDriver& graph, std::string_view id, std::string_view name,
                std::string_view bough, const Properties& more) {
    add_node(graph, "PersonalEnd", id, name, {}, more);
    wire(graph, id, bough);
}

void add_contributor(const KuzuDriver& graph, std::string_view name, const Properties& more) {
    add_node(graph, "Contributor", name, name, {}, more);
}

void add_edge(const KuzuDriver& graph, std::string_view from, std::string_view type,
              std::string_view to, const Properties& properties) {
    // Both labels are looked up before the write, so a missing end throws and leaves no half-made
    // relationship.
    graph_store::upsert_rel(graph, {label_of(graph, from), from}, type, {label_of(graph, to), to},
                            properties);
}

}  // namespace velmora::kit
