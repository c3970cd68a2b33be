#pragma once

#include <filesystem>
#include <map>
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
    /// The canonical path of the graph that it was sent to.
    std::filesystem::path file = {};

    bool operator==(const Statement&) const = default;
};

/// What the process sent to its databases over some time, and which of them it opened.
struct Exchange {
    std::vector<Statement> statements;
    std::vector<std::filesystem::path> openings;
};

/// Gathers what this process sends to its databases, for as long as it lives.
class Recorder final : database::Observer, kit::Scoped {
public:
    Recorder() : before_(database::exchange_observer(this)) {}
    ~Recorder() override { database::exchange_observer(before_); }

    /// Those since the last call.
    Exchange take();

private:
    void on_run(const std::filesystem::path& file, std::string_view statement,
                const database::Parameters& parameters) override;
    void on_command(const std::filesystem::path& file, std::string_view statement) override;
    void on_open(const std::filesystem::path& file) override;

    std::mutex mutex_;
    Exchange exchange_;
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

/// A bare engine on a copy of each of several graphs, kept in step with them by replaying what was
/// sent to each.
class BareTwins {
public:
    /// Copies the graph, which may be open, as it is now.
    void add(const std::filesystem::path& graph);

    /// The milliseconds of `BareEngine::replay` on each graph, and of opening again each that was
    /// opened. Throws for a statement to a graph that has no twin.
    double replay(const Exchange& exchange);

private:
    struct Twin {
        std::filesystem::path copy;
        std::unique_ptr<BareEngine> engine;
    };
    Twin& twin_of(const std::filesystem::path& file);

    kit::TemporaryFolder folder_;
    std::map<std::filesystem::path, Twin> twins_;
};

}  // namespace velmora::bench
