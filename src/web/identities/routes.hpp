#pragma once

#include "http/router.hpp"

/// The personal graphs of the people who share this device: listing, copying and deleting them.
/// They work on files, never open a graph, and need no session: they serve whoever uses the device.
namespace velmora::web::identities {

void add_routes(http::Router& router);

/// Takes back each copy that a crash cut short, and finishes each deletion whose database had
/// gone. The service calls it as it starts.
void finish_interrupted_writes();

}  // namespace velmora::web::identities
