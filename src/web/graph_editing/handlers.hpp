/*
 * Declares the functions that register each group of routes, and the path records and the 404 that
 * their handlers share.
 */
#pragma once

#include <string>
#include <string_view>

#include "http/router.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/sessions.hpp"

/// What the four groups of this feature's handlers share.
namespace velmora::web::graph_editing {

void add_reading_routes(http::Router& router);
void add_creation_routes(http::Router& router);
void add_change_routes(http::Router& router);
void add_wiring_routes(http::Router& router);

// Only builds the error; the caller has to throw it.
HttpError no_such_leaf(std::string_view id);

struct NodePath {
    std::string node_id;
};
VELMORA_RECORD(NodePath, node_id)

struct BranchPath {
    std::string branch_id;
};
VELMORA_RECORD(BranchPath, branch_id)

}  // namespace velmora::web::graph_editing
