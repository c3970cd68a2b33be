/*
 * Runs the web service as a process of its own against a scripted provider, and gives tests short
 * ways to open sessions, fill it with groups and see which graphs it holds open. The public
 * constructors pick a free port and hand it to the private one, so that client and process agree
 * on it.
 */
#include "kit/web/service.hpp"

#include <stdexcept>

#include <fmt/format.h>

namespace velmora::kit {

Service::Service(std::string_view settings) : Service(settings, free_port(), {}) {}

Service::Service(std::string_view settings, const Variables& more_environment)
    : Service(settings, free_port(), more_environment) {}

namespace {

Variables laid_over(Variables environment, const Variables& more) {
    for (const auto& [name, value] : more) environment[name] = value;
    return environment;
}

}  // namespace

// `model` is declared before `process`, so it already exists when its environment is read here,
// and it outlives the process on destruction.
Service::Service(std::string_view settings, int port, const Variables& more_environment)
    : TestClient(port),
      process(
          {program("velmora_api"), {}, laid_over(model.environment(settings), more_environment)},
          port) {}

std::string Service::open_session(const Json& request) const {
    return post("/session/create", request).ok().at("session_id").get<std::string>();
}

std::string Service::open_org_session(std::string_view contributor_tag) const {
    return open_session({{"velmora_mode", "organization"}, {"contributor_tag", contributor_tag}});
}

void Service::stop() {
    if (process.terminate() != 0)
        throw std::runtime_error("the service failed:\n" + process.output());
}

std::set<std::filesystem::path> open_graphs(const Process& program) {
    std::set<std::filesystem::path> open;
    for (const auto& entry :
         std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", program.id()))) {
        // A descriptor may close between the listing and this read; the error then goes into
        // `gone` and the path comes back empty, so the entry is skipped.
        std::error_code gone;
        const auto file = std::filesystem::read_symlink(entry, gone);
        if (file.extension() == ".db") open.insert(file);
    }
    return open;
}

void create_groups(const Service& service, int count) {
    for (int group = 0; group < count; ++group) {
        service
            .post("/org/group/create", {{"group_name", fmt::format("Team_{}", group)},
                                        {"creator_tag", "ann"},
                                        {"invite_code", "open"}})
            .ok();
    }
    service.get("/session/groups").ok();
}

}  // namespace velmora::kit
