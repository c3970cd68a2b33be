#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "kit/process/process.hpp"
#include "kit/provider/provider_server.hpp"

namespace velmora::kit {

/// The real web service, in the test's own home, with a scripted provider behind it.
///
///     kit::Service service;
///     service.model.on("MORAL OPENING", "What is at stake?");
///     const auto session = service.open_session();
///     const auto turn = service.post("/dialogue/turn", {{"session_id", session}, {"input",
///     "Hi"}});
///
/// A graph can be open in one program at a time: fill one with `kit::seeded_graph` and let go of it
/// before the service uses it, and `stop` the service before looking into it.
class Service : public TestClient {
public:
    /// The deployment pays for every call, unless `settings` are given in place of that.
    explicit Service(std::string_view settings = "OPERATOR_MODE = true");
    /// With more laid over its environment, such as `killed_when`.
    Service(std::string_view settings, const Variables& more_environment);

    /// The id of a new session.
    std::string open_session(const Json& request = Json::object()) const;
    /// The same on the organisational track, in shared.db.
    std::string open_org_session(std::string_view contributor_tag) const;

    /// Throws unless the service ends cleanly.
    void stop();

    ProviderServer model;
    ServerProcess process;

private:
    Service(std::string_view settings, int port, const Variables& more_environment);
};

/// The graphs that a running program holds open, by their files.
std::set<std::filesystem::path> open_graphs(const Process& program);

/// Makes the groups "Team_0" to "Team_<count - 1>", for "ann", and lists them once.
void create_groups(const Service& service, int count);

}  // namespace velmora::kit
