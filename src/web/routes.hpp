#pragma once

#include "http/message.hpp"
#include "support/json.hpp"

namespace velmora::web {

/// Every route of the service, behind its guards. The settings must be loaded.
http::Application make_application();

/// What the service serves at /openapi.json. It needs no settings.
Json api_description();

}  // namespace velmora::web
