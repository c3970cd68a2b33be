/*
 * Records what this process sends to its databases and runs it again on copies of the graphs, so
 * that the engine's own time can be set beside ours. The recorder gathers an exchange from the
 * observer's callbacks, the caller takes it, and the twins sort its statements by graph and pass
 * each group to the engine on that graph's copy. A copy stays in step with its graph only while
 * each exchange is replayed on it, in the order in which they were taken.
 */
#include "bench/bare_engine.hpp"

#include <map>

#include <fmt/format.h>

#include "bench/timing.hpp"
#include "database/database.hpp"
#include "database/ladybug.hpp"
#include "support/crypto.hpp"
#include "support/lists.hpp"

namespace velmora::bench {
namespace {

using lbug::main::PreparedStatement;

void step_through(lbug::main::QueryResult& result, std::string_view statement) {
    if (!result.isSuccess())
        throw std::runtime_error(fmt::format("{}\n  in: {}", result.getErrorMessage(), statement));
    while (result.hasNext()) result.getNext();
}

/// A definition of what is there already is refused here as it was when we sent it, and the
/// schema's builder goes on, so a command's failure is not the replay's.
void run_command(lbug::main::Connection& connection, std::string_view statement) {
    connection.query(statement);
}

}  // namespace

Exchange Recorder::take() {
    const std::scoped_lock lock(mutex_);
    // Leaves an empty exchange behind under the same lock, so a statement that arrives meanwhile
    // lands in this exchange or the next, never in both.
    return std::exchange(exchange_, {});
}

void Recorder::on_run(const std::filesystem::path& file, std::string_view statement,
                      const database::Parameters& parameters) {
    const std::scoped_lock lock(mutex_);
    exchange_.statements.push_back({std::string(statement), parameters, file});
}

void Recorder::on_command(const std::filesystem::path& file, std::string_view statement) {
    const std::scoped_lock lock(mutex_);
    exchange_.statements.push_back({std::string(statement), std::nullopt, file});
}

void Recorder::on_open(const std::filesystem::path& file) {
    const std::scoped_lock lock(mutex_);
    exchange_.openings.push_back(file);
}

struct BareEngine::State {
    explicit State(const std::filesystem::path& file)
        : engine(file.string(), database::engine_config()) {}

    PreparedStatement& prepared(const Statement& statement) {
        // Keyed by the text alone, so the same text with other parameters reuses what was
        // prepared. A null entry has yet to be prepared.
        auto& kept = statements[statement.text];
        if (!kept) {
            kept = connection.prepareWithParams(statement.text,
                                                database::to_engine(*statement.parameters));
        }
        return *kept;
    }

    bool only_reads(const Statement& statement) {
        // The parameters are checked first because prepared() dereferences them; a command has
        // none and counts as a write.
        return statement.parameters && prepared(statement).isReadOnly();
    }

    double time(const Statement& statement) {
        if (!statement.parameters) {
            return milliseconds_of([&] { run_command(connection, statement.text); });
        }
        auto& ready = prepared(statement);
        auto bound = database::to_engine(*statement.parameters);
        return milliseconds_of([&] {
            step_through(*connection.executeWithParams(&ready, std::move(bound)), statement.text);
        });
    }

    // The connection takes the engine's address, so the engine is declared first. Destruction runs
    // backwards: the prepared statements go, then the connection, then the engine.
    lbug::main::Database engine;
    lbug::main::Connection connection{&engine};
    std::map<std::string, std::unique_ptr<PreparedStatement>> statements;
};

BareEngine::BareEngine(const std::filesystem::path& file) : state_(std::make_unique<State>(file)) {}

BareEngine::~BareEngine() = default;

double BareEngine::replay(const std::vector<Statement>& statements) {
    double total = 0;
    std::vector<Statement> answered;
    for (const auto& statement : statements) {
        if (!state_->only_reads(statement)) {
            // A write may change what a read returns, so reads count afresh after it. Of read A,
            // A, a write and A, the second A is skipped and the last one runs.
            answered.clear();
        } else if (!lists::add_once(answered, statement)) {
            continue;
        }
        total += state_->time(statement);
    }
    return total;
}

void BareTwins::add(const std::filesystem::path& graph) {
    const auto copy = folder_ / (crypto::random_hex(8) + ".db");
    database::copy_database(graph, copy);
    twins_[database::canonical_path(graph)] = {copy, std::make_unique<BareEngine>(copy)};
}

BareTwins::Twin& BareTwins::twin_of(const std::filesystem::path& file) {
    const auto found = twins_.find(file);
    if (found == twins_.end()) throw std::runtime_error("No twin of " + file.string());
    return found->second;
}

double BareTwins::replay(const Exchange& exchange) {
    double total = 0;
    for (const auto& file : exchange.openings) {
        auto& twin = twin_of(file);
        // The old engine is closed before the clock starts, so that the copy is not open twice and
        // only the opening is timed.
        twin.engine.reset();
        total += milliseconds_of([&] { twin.engine = std::make_unique<BareEngine>(twin.copy); });
    }
    std::map<std::filesystem::path, std::vector<Statement>> by_file;
    // Sorting by graph keeps the order of the statements within each graph, though not between
    // graphs.
    for (const auto& statement : exchange.statements) by_file[statement.file].push_back(statement);
    for (const auto& [file, statements] : by_file)
        total += twin_of(file).engine->replay(statements);
    return total;
}

}  // namespace velmora::bench
