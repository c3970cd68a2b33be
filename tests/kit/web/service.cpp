#include "kit/web/service.hpp"

#include <stdexcept>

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

}  // namespace velmora::kit
