#pragma once

#include <string_view>

#include "database/error.hpp"
#include "support/console.hpp"

namespace velmora::graph_store {

/// Runs `read`. A failure is printed after `heading` and passed on, so that an unread graph is
/// never taken for an empty one.
template <class Read>
auto reported(std::string_view heading, Read&& read) {
    try {
        return read();
    } catch (const database::Error& error) {
        console::line("{}{}", heading, error.what());
        throw;
    }
}

}  // namespace velmora::graph_store
