#pragma once

#include <string>

#include "engine/phases/dialectic.hpp"

/// The stages of `converse_org` that have files of their own.
namespace velmora::engine::phases {

std::string org_analysis_prompt(const Turn& turn);

/// The reply that the person reads, once `reply` has been read into the turn.
std::string org_voice(const Turn& turn, const Json& reply);

/// One line for each claim, or one that says there are none.
std::string claim_lines(const Texts& claims, std::string_view indent);

}  // namespace velmora::engine::phases
