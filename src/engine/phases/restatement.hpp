#pragma once

#include <string>
#include <string_view>

/// The clarification step of Logical Self-Defense: a maxim is tested for what it does, not for how
/// kindly it is worded.
namespace velmora::engine::phases {

/// The maxim in plain words, or as it stands when no model answers.
std::string reformulate_maxim_lsd(std::string_view maxim_text);

/// Whether the restatement differs enough that the person should confirm it.
bool lsd_meaningfully_changed(std::string_view original, std::string_view restated);

}  // namespace velmora::engine::phases
