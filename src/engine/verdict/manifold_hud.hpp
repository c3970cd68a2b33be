#pragma once

#include <string>

#include "engine/foundation/verdict.hpp"
#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"

namespace velmora::engine::verdict {

struct Judgment {
    double ie_score = 0.0;
    Verdict decision = Verdict::Unknown;
    /// By end; negative is harm.
    OrderedMap<std::string, double> impact_report;
    /// An end that is missing counts 1.
    OrderedMap<std::string, double> influence_report;
    std::string proposed_end = "unspecified purpose";
    /// No end anchors the intent.
    bool is_orphan = false;
    /// The reflection under the panel. A model writes one when it is empty.
    std::string voice_response;
};

/// The panel that sums up a tested turn. Without a graph its history stays blank.
std::string format_velmora_output(const Judgment& judgment,
                                  const graph_store::KuzuDriver* driver = nullptr);

}  // namespace velmora::engine::verdict
