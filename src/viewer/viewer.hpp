#pragma once

#include <string>

#include "graph_store/driver.hpp"
#include "http/server.hpp"

namespace velmora::viewer {

inline constexpr int VIEWER_PORT = 5173;

/// Serves a map of one graph to this machine's browser for as long as it lives. It only reads, and
/// each visit shows the graph as it then is.
class Viewer {
public:
    /// Throws `std::runtime_error`, in words for the person, when the page is not installed or the
    /// port cannot be had.
    explicit Viewer(const graph_store::KuzuDriver& driver, int port = VIEWER_PORT);

    std::string url() const { return server_.url(); }
    int port() const { return server_.port(); }

    /// Asks the desktop, if there is one, to show the map. It does not wait, and says nothing when
    /// that fails, since the person is told the address anyway.
    void open_browser() const;

private:
    http::Server server_;
};

}  // namespace velmora::viewer
