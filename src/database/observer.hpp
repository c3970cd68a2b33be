#pragma once

#include <filesystem>
#include <string_view>

#include "database/value.hpp"

namespace velmora::database {

/// Is told of each statement, on any file (by its canonical path), just before it is sent, and of
/// each opening of a file, just after it. It is called from any thread, under that file's lock.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void on_run(const std::filesystem::path& file, std::string_view statement,
                        const Parameters& parameters) = 0;
    /// Definitions, checkpoints and transaction control.
    virtual void on_command(const std::filesystem::path& file, std::string_view statement) = 0;
    virtual void on_open(const std::filesystem::path& file) = 0;
};

/// For tests and benchmarks: null observes nothing. Returns the one before.
Observer* exchange_observer(Observer* next);

}  // namespace velmora::database
