#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "kit/process/test_client.hpp"
#include "kit/provider/script.hpp"
#include "kit/sandbox.hpp"

/// The graphs that are measured, and what a person does with them.
namespace velmora::bench {

inline constexpr int SMALL = 100;
inline constexpr int LARGE = 1000;
inline constexpr int LARGEST = 10000;
inline constexpr std::array SIZES{SMALL, LARGE};

/// "what, 100 Leaves"
std::string sized(std::string_view what, int leaves);

/// A graph with that many Leaves, as many past verdicts, and a Branch for every ten Leaves. With
/// contributors, each Leaf and Branch is recorded by one of them in turn, "p0", "p1" and so on,
/// and every third Leaf furthers a second Bough.
struct Shape {
    int leaves = SMALL;
    int contributors = 0;
};

/// Puts a copy of a graph of that shape, which is built once, at `file`. The copy is not open.
void place_graph(Shape shape, const std::filesystem::path& file);

/// An empty home but for one graph of that shape, by default the person's. The graph is not open.
class Home : kit::Scoped {
public:
    explicit Home(int leaves) : Home(Shape{.leaves = leaves}) {}
    explicit Home(Shape shape, std::string_view file = "User.db");

    std::filesystem::path graph() const;
    /// A new copy of the graph, for the bare engine.
    std::filesystem::path twin() const;

private:
    kit::TemporaryFolder folder_;
    kit::ScopedVariable variable_{"HOME", folder_.path()};
    std::filesystem::path graph_;
};

/// The id of a new session of the service.
std::string open_session(const kit::TestClient& service, const Json& request = Json::object());

/// How many options an assessment weighs, "Option 1" and so on.
inline constexpr int OPTIONS = 5;

/// Has the model answer every call of a `Dialogue`, and of the other roads measured, at once.
void script_model(kit::Script& model);

/// A session on the individual track. Whatever goes otherwise than scripted throws.
class Dialogue {
public:
    /// How many turns `complete` takes.
    static constexpr int TURNS = 5;

    explicit Dialogue(const kit::TestClient& service);

    /// The first turn.
    void raise_dilemma() const;
    /// From the start to the turn before the verdict.
    void reach_maxim() const;
    void take_verdict() const;
    /// After this the dialogue is at its start again.
    void decline_offer() const;
    void complete() const;

    /// The body of GET /nodes/list.
    std::string list_nodes() const;

private:
    Json say(std::string_view line) const;

    kit::TestClient service_;
    std::string session_id_;
};

}  // namespace velmora::bench
