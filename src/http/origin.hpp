#pragma once

#include <optional>
#include <string>

#include "http/message.hpp"

namespace velmora::http {

/// Keeps foreign web pages away from `application`. From the head, before the application's own
/// check, it refuses with 403: a "Host" that is not the service's own, as with a foreign name that
/// has been pointed at this machine; an "Origin" that is present and not its own; and a
/// "Sec-Fetch-Site" other than "same-origin" or "none" (the person's own navigation), which a
/// browser sends where a foreign page sends no "Origin", as for an image, and also for a page on
/// another port of this machine. Only a person following a link from such a page of the same site
/// is let through: a GET for a document, as the whole tab's navigation ("Sec-Fetch-Mode" navigate,
/// "Sec-Fetch-Dest" document).
///
/// Its own are localhost and 127.0.0.1 at its port, and `further_origin`, such as a proxy's
/// "https://velmora.example". Requests from one of these to another that carry no "Sec-Fetch-Site"
/// are admitted, preflights included, and their answers say so.
Application own_origin_only(Application application,
                            std::optional<std::string> further_origin = std::nullopt);
/// The same, for a handler that judges no head of its own.
Application own_origin_only(Handler handler,
                            std::optional<std::string> further_origin = std::nullopt);

}  // namespace velmora::http
