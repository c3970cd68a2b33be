#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "engine/phases/packet.hpp"
#include "engine/phases/phase_one.hpp"

namespace velmora::engine::phases {

/// How far a dialogue has come.
struct Progress {
    std::optional<StoredFacts> facts_stored;
    std::optional<PhasePacket> phase_2_result;
};

/// Runs the first phase of the individual track whose result `progress` lacks.
std::variant<GateFacts, PhasePacket> extract_formal_teleology_phased(std::string_view full_context,
                                                                     Progress& progress,
                                                                     std::string_view user_input);

}  // namespace velmora::engine::phases
