#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"

namespace velmora::web::graph_editing {

struct WiringAdvice {
    std::vector<std::string> end_ids{"ROOT_AGENCY"};
    /// For all of them.
    double strength = 0.5;
};

/// Asks a model which ends a Leaf furthers, steering it away from those that the graph already
/// serves well. The defaults stand in for whatever it does not usably say.
WiringAdvice advise_wiring(const graph_store::KuzuDriver& driver, std::string_view name,
                           std::string_view description);

}  // namespace velmora::web::graph_editing
