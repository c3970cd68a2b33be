/*
 * Builds each missing sample graph as a database file. `seed_demo_graphs` holds a process-wide
 * lock while `make` creates the schema under a scratch name, has `fill` write the nodes and
 * relations, and moves the result into place. An exception on the way becomes a failed result.
 * Samples that were moved before it stay, and the next call skips them.
 */
#include "demo_graphs/seeding.hpp"

#include <algorithm>
#include <mutex>

#include "database/database.hpp"
#include "demo_graphs/samples.hpp"
#include "graph_store/driver.hpp"
#include "graph_store/manifold.hpp"
#include "graph_store/upsert.hpp"
#include "physics/ends.hpp"
#include "support/crypto.hpp"
#include "support/files.hpp"

namespace velmora::demo_graphs {
namespace {

namespace fs = std::filesystem;
using graph_store::KuzuDriver;
using graph_store::NodeRef;

std::mutex& seeding_lock() {
    static std::mutex lock;
    return lock;
}

/// The table that an id of a sample belongs to.
std::string_view table_of(std::string_view id, const SampleGraph& sample) {
    // Built-in ends come first, then the sample's own Branches. Any other id counts as a Project,
    // so a misspelt one raises no error here.
    if (physics::find_end(id)) return "BasalEnd";
    for (const auto& branch : sample.branches) {
        if (branch.id == id) return "PersonalEnd";
    }
    return "Project";
}

void wire(const KuzuDriver& graph, NodeRef from, std::string_view type, NodeRef to, double weight) {
    // Throwing makes the transaction around `fill` fail as a whole, instead of leaving a graph
    // that lacks a relation.
    if (!graph_store::upsert_rel(graph, from, type, to, {{"weight", weight}}))
        throw database::Error(fmt::format("{} has no end {} to further", from.id, to.id));
}

void fill(const KuzuDriver& graph, const SampleGraph& sample) {
    // Branches come before Leaves because a Leaf's relation may end at a Branch, which must exist
    // by then. The Boughs must be there before this runs, since nothing here creates them.
    for (const auto& branch : sample.branches) {
        graph_store::upsert_node(graph, "PersonalEnd", branch.id,
                                 {{"name", std::string(branch.name)},
                                  {"desc_text", std::string(branch.desc)},
                                  {"attributed_by", std::string(sample.owner)}});
        wire(graph, {"PersonalEnd", branch.id}, "FURTHERS", {"BasalEnd", branch.bough},
             branch.weight);
    }
    for (const auto& leaf : sample.leaves) {
        graph_store::upsert_node(graph, "Project", leaf.id,
                                 {{"name", std::string(leaf.name)},
                                  {"desc_text", std::string(leaf.desc)},
                                  {"status", std::string("ACTIVE")},
                                  {"contributor", std::string(leaf.contributor)},
                                  {"attributed_by", std::string(leaf.contributor)}});
        // For `robin_relief` the target is the PersonalEnd `robin_justice`, with weight 0.9.
        wire(graph, {"Project", leaf.id}, "FURTHERS",
             {table_of(leaf.furthers, sample), leaf.furthers}, leaf.weight);
        if (!leaf.hinders.empty())
            wire(graph, {"Project", leaf.id}, "HINDERS", {"BasalEnd", leaf.hinders},
                 leaf.hinder_weight);
    }
    for (const auto& party : sample.parties) {
        graph_store::upsert_node(graph, "AffectedParty", party.id,
                                 {{"name", std::string(party.name)},
                                  {"desc_text", std::string(party.desc)},
                                  {"party_type", std::string("affected_party")}});
        wire(graph, {"AffectedParty", party.id}, "FURTHERS", {"BasalEnd", party.bough},
             party.weight);
    }
}

/// Removes the half-made file on every way out but the move.
class Scratch {
public:
    explicit Scratch(fs::path path) : path_(std::move(path)) {}
    // A copy would remove the same file a second time, or remove it while the other still needs
    // it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        // The failure is dropped because an exception that leaves a destructor ends the program.
        if (!moved_) (void)attempt([&] { database::remove_database(path_); });
    }

    const fs::path& path() const { return path_; }
    void move_to(const fs::path& target) {
        database::move_database(path_, target);
        // Set only after the move has returned, so a move that throws still leads to the removal.
        moved_ = true;
    }

private:
    fs::path path_;
    bool moved_ = false;
};

void make(const fs::path& folder, const SampleGraph& sample) {
    // The random part keeps apart the scratch files of several processes, which the lock does not
    // cover.
    Scratch scratch(folder / fmt::format("seeding_{}_{}", crypto::random_hex(8), sample.file));
    {
        // The driver lives in this inner block so that it is released before the file is moved.
        const auto graph = graph_store::get_driver(scratch.path());
        graph_store::initialize_manifold_schema_kuzu(graph);
        graph.transaction([&] { fill(graph, sample); });
        graph.checkpoint();
    }
    scratch.move_to(folder / sample.file);
}

}  // namespace

Result<std::vector<std::string>> seed_demo_graphs(const fs::path& folder) {
    const std::lock_guard lock(seeding_lock());
    return attempt([&] {
        std::vector<std::string> made;
        for (const auto& sample : sample_graphs()) {
            // Tested under the lock, so a caller that waited sees what the earlier one made.
            if (files::occupied(folder / sample.file)) continue;
            make(folder, sample);
            made.emplace_back(sample.file);
        }
        return made;
    });
}

bool samples_present(const fs::path& folder) {
    return std::ranges::all_of(sample_graphs(), [&](const SampleGraph& sample) {
        return files::occupied(folder / sample.file);
    });
}

std::string seeding_command() {
    // The link is Linux's path to the running program: `/opt/app/service` leads to
    // `/opt/app/seed_demo_graphs`. Throws if the link cannot be read.
    return (fs::read_symlink("/proc/self/exe").parent_path() / SEEDING_PROGRAM).string();
}

}  // namespace velmora::demo_graphs
