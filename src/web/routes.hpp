#pragma once

#include "http/message.hpp"

namespace velmora::web {

/// Every route of the service, behind its guards. The settings must be loaded.
http::Application make_application();

}  // namespace velmora::web
