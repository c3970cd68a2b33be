#include "bench/bare_engine.hpp"

#include <map>

#include "bench/timing.hpp"
#include "database/ladybug.hpp"
#include "support/lists.hpp"

namespace velmora::bench {
namespace {

using lbug::main::PreparedStatement;

void step_through(lbug::main::QueryResult& result) {
    if (!result.isSuccess()) throw std::runtime_error(result.getErrorMessage());
    while (result.hasNext()) result.getNext();
}

}  // namespace

std::vector<Statement> Recorder::take() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(statements_, {});
}

void Recorder::on_run(std::string_view statement, const database::Parameters& parameters) {
    const std::scoped_lock lock(mutex_);
    statements_.push_back({std::string(statement), parameters});
}

void Recorder::on_command(std::string_view statement) {
    const std::scoped_lock lock(mutex_);
    statements_.push_back({std::string(statement)});
}

struct BareEngine::State {
    explicit State(const std::filesystem::path& file)
        : engine(file.string(), database::engine_config()) {}

    PreparedStatement& prepared(const Statement& statement) {
        auto& kept = statements[statement.text];
        if (!kept) {
            kept = connection.prepareWithParams(statement.text,
                                                database::to_engine(*statement.parameters));
        }
        return *kept;
    }

    bool only_reads(const Statement& statement) {
        return statement.parameters && prepared(statement).isReadOnly();
    }

    double time(const Statement& statement) {
        if (!statement.parameters) {
            return milliseconds_of([&] { step_through(*connection.query(statement.text)); });
        }
        auto& ready = prepared(statement);
        auto bound = database::to_engine(*statement.parameters);
        return milliseconds_of(
            [&] { step_through(*connection.executeWithParams(&ready, std::move(bound))); });
    }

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
            answered.clear();
        } else if (!lists::add_once(answered, statement)) {
            continue;
        }
        total += state_->time(statement);
    }
    return total;
}

}  // namespace velmora::bench
