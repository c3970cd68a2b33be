#pragma once

#include "http/router.hpp"

namespace velmora::web::help_chat {

/// The help assistant, one message a request, and then what is kept of its conversations.
void add_routes(http::Router& router);

/// The live thread and the recording switch.
void add_history_routes(http::Router& router);

}  // namespace velmora::web::help_chat
