#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "database/error.hpp"
#include "database/row.hpp"

namespace velmora::database {

/// The disk refused a read or a write. The engine that met this must not be used again: its log may
/// end in half a record, and whatever were appended to that would never be replayed.
class DiskError : public Error {
public:
    using Error::Error;
};

/// LadybugDB on one file; private to this folder. For one thread at a time, and never two on one
/// file: the engine's own lock only keeps other processes out. Closing does not checkpoint.
class Engine {
public:
    /// Creates a missing file, and recovers what a crash left in the log.
    explicit Engine(const std::filesystem::path& file);
    ~Engine();

    /// Prepares each statement only once.
    std::vector<Cells> run(std::string_view statement, const Parameters& parameters);
    /// For definitions and transaction control, which are not worth preparing.
    void command(std::string_view statement);

    /// The file, open for reading for as long as the engine is: closing any descriptor of it would
    /// drop the engine's lock.
    int descriptor() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmora::database
