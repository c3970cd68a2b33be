#pragma once

#include <string>
#include <string_view>

#include "vantage/terminal_round.hpp"

namespace velmora::vantage {

/// Takes one party's answer to a fresh proposal, and leaves the session waiting for the other's.
void resume_mediation_session(Sitting& sitting, const std::string& party,
                              std::string_view session_id);

}  // namespace velmora::vantage
