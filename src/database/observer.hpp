#pragma once

#include <string_view>

#include "database/value.hpp"

namespace velmora::database {

/// Is told of each statement, on any file, just before it is sent. It is called from any thread,
/// under that file's lock.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void on_run(std::string_view statement, const Parameters& parameters) = 0;
    /// Definitions, checkpoints and transaction control.
    virtual void on_command(std::string_view statement) = 0;
};

/// For tests and benchmarks: null observes nothing. Returns the one before.
Observer* exchange_observer(Observer* next);

}  // namespace velmora::database
