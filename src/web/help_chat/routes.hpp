#pragma once

#include "http/router.hpp"

namespace velmora::web::help_chat {

/// The help assistant, one message a request.
void add_routes(http::Router& router);

}  // namespace velmora::web::help_chat
