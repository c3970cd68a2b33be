#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine::phases {

struct StructuralSignals {
    bool has_action = false;
    bool has_structure_ref = false;
    bool has_persistence_signal = false;
    bool has_named_entity = false;
    bool is_explicit = false;
};

struct StructuralIntent {
    bool is_structural = false;
    double confidence = 0.0;
    std::vector<std::string> entities;
    StructuralSignals signals;
};

/// Weighs, by keywords alone, whether the person wants something written into their graph.
StructuralIntent detect_structural_intent_naturally(std::string_view user_input);

}  // namespace velmora::engine::phases
