#pragma once

#include "http/router.hpp"

/// Organisation groups: a shared graph, an administrator who holds its key, and members who join
/// with its invite code. No route takes a session but leaving, and no answer holds a secret but
/// the one that issues it.
namespace velmora::web::groups {

/// All of those below, in the order of the route table.
void add_routes(http::Router& router);

/// The roster, the key check, joining and leaving.
void add_membership_routes(http::Router& router);
/// Listing and creating groups; the administrator's removals, tag rewrites, new invite codes and
/// deletion.
void add_administration_routes(http::Router& router);

/// Takes back each creation of a group that a crash cut short, and completes each deletion that one
/// cut short after its tombstone. The service calls it as it starts; a group whose files cannot be
/// moved now is left for the next start.
void finish_interrupted_writes();

}  // namespace velmora::web::groups
