#include "database/engine.hpp"

#include <unordered_map>

#include "database/disk.hpp"
#include "database/ladybug.hpp"
#include "support/console.hpp"
#include "support/descriptor.hpp"
#include "support/text.hpp"

namespace velmora::database {
namespace {

namespace fs = std::filesystem;

using lbug::common::LogicalTypeID;

// ---- Results ----

Value from_engine(const EngineValue& value) {
    if (value.isNull()) return {};
    switch (value.getDataType().getLogicalTypeID()) {
        case LogicalTypeID::BOOL: return value.getValue<bool>();
        case LogicalTypeID::INT64: return value.getValue<std::int64_t>();
        case LogicalTypeID::INT32: return value.getValue<std::int32_t>();
        case LogicalTypeID::INT128:  // The sum of integers.
            return static_cast<std::int64_t>(value.val.int128Val.low);
        case LogicalTypeID::DOUBLE: return value.getValue<double>();
        case LogicalTypeID::STRING: return value.getValue<std::string>();
        case LogicalTypeID::LIST: {
            Value::List items;
            for (std::uint32_t i = 0; i < value.getChildrenSize(); ++i) {
                items.push_back(from_engine(*lbug::common::NestedVal::getChildVal(&value, i)));
            }
            return items;
        }
        default:
            throw Error("A query gave a value of the unsupported type " +
                        value.getDataType().toString());
    }
}

[[noreturn]] void fail(const std::string& message) {
    // A failed checkpoint is reported with the disk's error wrapped in the engine's own words.
    if (text::contains(message, "IO exception")) throw DiskError(message);
    throw Error(message);
}

/// Runs a call into the engine, whose exceptions must not leave this file.
template <class Call>
auto guarded(Call&& call) {
    try {
        return call();
    } catch (const lbug::common::Exception& error) {
        fail(error.what());
    }
}

std::vector<Cells> to_rows(lbug::main::QueryResult& result) {
    if (!result.isSuccess()) fail(result.getErrorMessage());
    std::vector<Cells> rows;
    rows.reserve(result.getNumTuples());
    while (result.hasNext()) {
        const auto tuple = result.getNext();
        auto& cells = rows.emplace_back();
        cells.reserve(tuple->len());
        for (std::uint32_t i = 0; i < tuple->len(); ++i) cells.push_back(from_engine((*tuple)[i]));
    }
    return rows;
}

// ---- Opening ----

enum class Replay { Strict, UpToDamage };

std::unique_ptr<lbug::main::Database> open_file(const fs::path& file, Replay replay) {
    auto config = engine_config();
    config.throwOnWalReplayFailure = replay == Replay::Strict;
    try {
        return std::make_unique<lbug::main::Database>(file.string(), config);
    } catch (const std::exception& error) {
        if (text::contains(error.what(), "Could not set lock")) disk::refuse_in_use(file);
        throw Error(fmt::format("Cannot open the database {}: {}", file.string(), error.what()));
    }
}

std::unique_ptr<lbug::main::Database> open_recovering(const fs::path& file) {
    try {
        return open_file(file, Replay::Strict);
    } catch (const InUse&) {
        throw;
    } catch (const Error&) {
        if (!disk::exists(disk::log_of(file))) throw;
    }
    const auto kept = disk::keep_copy_of_log(file);
    auto database = open_file(file, Replay::UpToDamage);
    console::line(
        "[LADYBUG]: The log of {} was cut short or damaged. Everything before that point was "
        "recovered, and the log as it was found is kept at {}.",
        file.string(), kept.string());
    return database;
}

}  // namespace

/// In this order, so that each member outlives those that depend on it.
struct Engine::State {
    fs::path path;
    Descriptor file;
    std::unique_ptr<lbug::main::Database> database;
    std::unique_ptr<lbug::main::Connection> connection;
    /// The engine never frees a prepared statement, so each is made once.
    std::unordered_map<std::string, std::unique_ptr<lbug::main::PreparedStatement>> statements;

    lbug::main::PreparedStatement& prepared(std::string_view statement,
                                            const Parameters& parameters) {
        // With the names in the key, a parameter that is left out cannot keep an earlier value.
        std::string key(statement);
        for (const auto& [name, value] : parameters) key.append(1, '\0').append(name);

        if (const auto known = statements.find(key); known != statements.end())
            return *known->second;
        auto fresh = connection->prepareWithParams(statement, to_engine(parameters));
        if (!fresh->isSuccess()) fail(fresh->getErrorMessage());
        return *(statements[key] = std::move(fresh));
    }
};

Engine::Engine(const fs::path& file) : state_(std::make_unique<State>()) {
    state_->path = file;
    state_->file = disk::open_or_create(file);
    state_->database = open_recovering(file);
    state_->connection = std::make_unique<lbug::main::Connection>(state_->database.get());
}

Engine::~Engine() {
    // The engine's log writer retries a failed write in its destructor, where a second failure
    // would end the program and a success would store what was reported as lost.
    disk::disconnect_log(state_->path);
}

std::vector<Cells> Engine::run(std::string_view statement, const Parameters& parameters) {
    return guarded([&] {
        auto& prepared = state_->prepared(statement, parameters);
        return to_rows(*state_->connection->executeWithParams(&prepared, to_engine(parameters)));
    });
}

void Engine::command(std::string_view statement) {
    guarded([&] { return to_rows(*state_->connection->query(statement)); });
}

int Engine::descriptor() const {
    return state_->file.get();
}

}  // namespace velmora::database
