#pragma once

#include <optional>
#include <string>

#include "http/message.hpp"

namespace velmora::http {

/// Keeps foreign web pages away from `handler`: 403 when "Origin" is present and not the service's
/// own, or when "Host" is not, as with a foreign name that has been pointed at this machine.
///
/// Its own are localhost and 127.0.0.1 at its port, and `further_origin`, such as a proxy's
/// "https://velmora.example". Requests from one of these to another are admitted.
Handler own_origin_only(Handler handler, std::optional<std::string> further_origin = std::nullopt);

}  // namespace velmora::http
