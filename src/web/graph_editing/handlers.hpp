#pragma once

#include <string>
#include <string_view>

#include "database/error.hpp"
#include "http/router.hpp"
#include "web/core/access/request.hpp"

/// What the four groups of this feature's handlers share.
namespace velmora::web::graph_editing {

void add_reading_routes(http::Router& router);
void add_creation_routes(http::Router& router);
void add_change_routes(http::Router& router);
void add_wiring_routes(http::Router& router);

HttpError no_such_leaf(std::string_view id);

/// Runs `work`, and answers a failure of the graph with a 500 that says what went wrong.
template <class Work>
auto explaining_failure(Work&& work) {
    try {
        return work();
    } catch (const database::Error& error) {
        throw HttpError(500, error.what());
    }
}

}  // namespace velmora::web::graph_editing
