#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "database/observer.hpp"
#include "kit/sandbox.hpp"

namespace velmora::bench {

struct Statement {
    std::string text;
    /// Nothing for a command, which is not prepared.
    std::optional<database::Parameters> parameters;

    bool operator==(const Statement&) const = default;
};

/// Gathers what this process sends to its databases, for as long as it lives.
class Recorder final : database::Observer, kit::Scoped {
public:
    Recorder() : before_(database::exchange_observer(this)) {}
    ~Recorder() override { database::exchange_observer(before_); }

    /// Those since the last call.
    std::vector<Statement> take();

private:
    void on_run(std::string_view statement, const database::Parameters& parameters) override;
    void on_command(std::string_view statement) override;

    std::mutex mutex_;
    std::vector<Statement> statements_;
    database::Observer* before_;
};

/// LadybugDB with our configuration, and nothing else of ours.
class BareEngine {
public:
    explicit BareEngine(const std::filesystem::path& file);
    ~BareEngine();

    /// The milliseconds that the engine takes to run the statements and step through their rows.
    /// Preparing is not counted, nor is a read that was made before with no write since: the
    /// caller need not have sent it. Throws when one fails.
    double replay(const std::vector<Statement>& statements);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmora::bench
