/*
 * Checks that a graph file keeps its acknowledged writes when the writing process is killed. A
 * forked child performs numbered steps and sends one byte through a pipe after each; the parent
 * kills it, counts the bytes, replays the same steps on a Content in memory and compares that with
 * a copy of the file. As a step follows from the seed and its number, no data but the count has to
 * cross between the processes. The next child goes on with the same file from the first step not
 * yet accounted for.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <random>
#include <thread>

#include <gmock/gmock.h>

#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "support/descriptor.hpp"
#include "support/environment.hpp"
#include "support/interrupt.hpp"
#include "support/numbers.hpp"

// A child writes to a graph and is killed at random moments. CRASH_KILLS=300 in the environment
// makes the run longer, and CRASH_SEED chooses other writes.
namespace velmora::graph_store {
namespace {

namespace fs = std::filesystem;

// Few ids make the changes collide: leaves are overwritten, deleted and written again, and an edge
// can lead from a leaf to itself.
constexpr unsigned LEAF_IDS = 20;

enum class Action { WriteLeaf, WriteEdge, DeleteLeaf, DeleteEdges };

struct Change {
    explicit Change(std::mt19937& random) {
        using enum Action;
        // Repeated entries are weights: of nine draws on average three write a leaf, four write an
        // edge and two delete. The order of the draws below is part of what a seed means, so
        // moving one changes the writes.
        static constexpr std::array MIX{WriteLeaf, WriteLeaf, WriteLeaf,  WriteEdge,  WriteEdge,
                                        WriteEdge, WriteEdge, DeleteLeaf, DeleteEdges};
        action = MIX[random() % MIX.size()];
        leaf = fmt::format("LEAF_{}", random() % LEAF_IDS);
        other = fmt::format("LEAF_{}", random() % LEAF_IDS);
        // A 32-bit integer fits a double exactly, so the weights can be compared with == after
        // they are read back.
        weight = static_cast<double>(random());
        // About half the texts have up to 9215 letters and the others up to 39, possibly none.
        text.resize(random() % 2 ? random() % 9216 : random() % 40);
        for (auto& letter : text) letter = static_cast<char>('a' + random() % 26);
    }

    Action action;
    std::string leaf, other, text;
    double weight;
};

enum class Kind { Single, Transaction, Abandoned, Checkpoint };

/// Parent and child derive the same step from its number.
struct Step {
    Step(unsigned seed, unsigned number) {
        using enum Kind;
        static constexpr std::array MIX{Single, Single,      Single,      Single,    Single,
                                        Single, Transaction, Transaction, Abandoned, Checkpoint};
        // Each step has a generator of its own, seeded with its number, so a child can start at
        // step 17 without going through the first 17.
        std::seed_seq sequence{seed, number};
        std::mt19937 random(sequence);
        kind = MIX[random() % MIX.size()];
        if (kind == Checkpoint) return;
        // A Single step has one change, which perform relies on when it takes the front. A
        // Transaction or an Abandoned step has one to eight, and a Checkpoint returned above with
        // none.
        for (auto left = kind == Single ? 1 : 1 + random() % 8; left > 0; --left)
            changes.emplace_back(random);
    }

    Kind kind;
    std::vector<Change> changes;
};

void perform(const KuzuDriver& graph, const Change& change) {
    const NodeRef leaf{"Project", change.leaf};
    switch (change.action) {
        case Action::WriteLeaf:
            return upsert_node(graph, leaf.label, leaf.id, {{"desc_text", change.text}});
        case Action::WriteEdge:
            // Writes nothing when either leaf is absent. Content::apply has the same rule, and the
            // two must stay in step.
            upsert_rel(graph, leaf, "HINDERS", {"Project", change.other},
                       {{"weight", change.weight}});
            return;
        case Action::DeleteLeaf:
            return graph.execute("MATCH (p:Project {id: $id}) DETACH DELETE p", {{"id", leaf.id}});
        case Action::DeleteEdges:
            return graph.execute("MATCH (:Project {id: $id})-[r:HINDERS]->(:Project) DELETE r",
                                 {{"id", leaf.id}});
    }
}

void perform(const KuzuDriver& graph, const Step& step) try {
    if (step.kind == Kind::Checkpoint) return graph.checkpoint();
    if (step.kind == Kind::Single) return perform(graph, step.changes.front());
    graph.transaction([&] {
        for (const auto& change : step.changes) perform(graph, change);
        // Leaves the transaction by an exception once its changes are made, so that they are
        // rolled back. The handler of the function's own try block then swallows it, and the step
        // counts as done.
        if (step.kind == Kind::Abandoned) throw Interrupted{};
    });
} catch (const Interrupted&) {
}

struct Content {
    std::map<std::string, std::string> leaves;
    std::map<std::pair<std::string, std::string>, double> edges;

    bool operator==(const Content&) const = default;

    void apply(const Step& step) {
        // An abandoned transaction must leave no trace, so the model skips it.
        if (step.kind == Kind::Abandoned) return;
        for (const auto& change : step.changes) apply(change);
    }

    void apply(const Change& change) {
        switch (change.action) {
            case Action::WriteLeaf: leaves[change.leaf] = change.text; return;
            case Action::WriteEdge:
                if (!leaves.contains(change.leaf) || !leaves.contains(change.other)) return;
                edges[{change.leaf, change.other}] = change.weight;
                return;
            case Action::DeleteLeaf:
                leaves.erase(change.leaf);
                // Takes the edges that lead to the leaf, and the case below takes those that start
                // from it. With edges A to B and B to C, deleting B removes the first here and the
                // second there.
                std::erase_if(edges,
                              [&](const auto& edge) { return edge.first.second == change.leaf; });
                [[fallthrough]];
            case Action::DeleteEdges:
                std::erase_if(edges,
                              [&](const auto& edge) { return edge.first.first == change.leaf; });
        }
    }
};

/// Reads a copy, so that the next child has the recovery to do, and can be killed in that too.
Content read_back(const fs::path& file) {
    const kit::TemporaryFolder folder;
    database::copy_database(file, folder / "copy.db");
    const auto graph = database::Database::open(folder / "copy.db");

    Content found;
    for (const auto& [id, text] : graph.query<std::pair<std::string, std::string>>(
             "MATCH (p:Project) RETURN p.id, p.desc_text")) {
        // The maps would hide a row that is stored twice, so a failed emplace is reported as a
        // duplicate.
        EXPECT_TRUE(found.leaves.emplace(id, text).second) << id << " is there twice";
        EXPECT_TRUE(node_exists(graph, {"Project", id})) << id << " is not in the index";
    }
    for (const auto& [from, to, weight] : graph.query<std::tuple<std::string, std::string, double>>(
             "MATCH (a:Project)-[r:HINDERS]->(b:Project) RETURN a.id, b.id, r.weight")) {
        EXPECT_TRUE(found.edges.emplace(std::pair(from, to), weight).second)
            << from << " to " << to;
    }
    // No step touches these relations, so their number must be the same after each kill.
    EXPECT_EQ(graph.count("MATCH ()-[r:RESONATES_WITH]->() RETURN count(r)"), 48);
    return found;
}

[[noreturn]] void write_until_killed(const fs::path& file, unsigned seed, unsigned first,
                                     int acknowledgements) {
    // An exception must not leave the child, which is a copy of the whole test process and would
    // go on running tests. For the same reason it ends with _exit, which runs no exit handlers.
    const auto ended = attempt([&] {
        const auto graph = get_driver(file);
        for (auto number = first;; ++number) {
            perform(graph, Step(seed, number));
            // The mark is sent after perform has returned, so a mark stands for a finished step. A
            // step can be finished without its mark, but not the other way round.
            if (::write(acknowledgements, "+", 1) != 1) return;
        }
    });
    if (!ended) std::cerr << ended.error().message << '\n';
    ::_exit(1);
}

/// Returns how many steps the child acknowledged.
unsigned run_and_kill(const fs::path& file, unsigned seed, unsigned first, std::mt19937& random) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
    const Descriptor from_child(ends[0]);
    const auto child = ::fork();
    if (child < 0) throw std::runtime_error("no child");
    if (child == 0) {
        ::close(ends[0]);
        write_until_killed(file, seed, first, ends[1]);
    }
    ::close(ends[1]);

    // The parent has closed its copy of the write end by now. If it had not, the last read loop
    // would wait forever, because a pipe reports its end only when no writer is left.
    unsigned acknowledged = 0;
    char mark = 0;
    // One time in five there is no waiting for marks, so the kill can fall while the child is
    // still opening the file. Otherwise the parent waits for 0 to 39 steps.
    const auto at_least = random() % 5 == 0 ? 0 : random() % 40;
    while (acknowledged < at_least && ::read(from_child.get(), &mark, 1) == 1) ++acknowledged;
    // Moves the kill by up to 60 ms, away from the moment just after a mark and into the middle of
    // some step.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60'000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that failed by itself ends with _exit(1) and is reported here, so its error is not
    // taken for a crash.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended with " << status;
    while (::read(from_child.get(), &mark, 1) == 1) ++acknowledged;
    // Marks outlive their writer in the pipe, so the total includes those sent between the first
    // loop and the kill.
    return acknowledged;
}

unsigned setting(std::string_view name, unsigned fallback) {
    return static_cast<unsigned>(
        numbers::parse_integer(environment::get(name).value_or("")).value_or(fallback));
}

TEST(Crash, EveryAcknowledgedWriteSurvivesAndNothingElse) {
    const auto file = kit::seeded_graph_file();
    const auto seed = setting("CRASH_SEED", 1);
    std::mt19937 random(seed);
    Content expected;
    unsigned next = 0;
    for (unsigned kill = 0; kill < setting("CRASH_KILLS", 6) && !HasFailure(); ++kill) {
        // The number of the first step without a mark. If next is 10 and 7 marks came, steps 10 to
        // 16 must be in the file and 17 is in doubt.
        const auto in_flight = next + run_and_kill(file, seed, next, random);
        while (next < in_flight) expected.apply(Step(seed, next++));

        const auto found = read_back(file);
        // The step in doubt may have been committed just before its mark was sent, so the file may
        // hold it whole or not at all. A part of it, or a later step, matches neither state and
        // fails. If the file does not show the step, next stays and the next child performs it
        // again.
        if (found != expected) expected.apply(Step(seed, next++));
        ASSERT_TRUE(found == expected) << "after kill " << kill << " at step " << in_flight;
    }
    RecordProperty("steps", static_cast<int>(next));
}

}  // namespace
}  // namespace velmora::graph_store
