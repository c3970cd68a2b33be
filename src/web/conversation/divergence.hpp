#pragma once

#include <optional>
#include <string_view>

#include "web/conversation/decide_log.hpp"

/// How far a person's choices depart from the option that their own analysis ranked best.
namespace velmora::web::conversation {

/// From 0 to 1, to four decimals. It adds up how much worse than the best each of the last twenty
/// choices was, fading with age, so that agreeing choices do not wash out a recent habit.
double calculate_decide_divergence(const DecideLog& log);

/// The score in words, which complete "This person ...". Nothing for an empty log, which scores as
/// perfect follow-through does but says nothing about the person.
std::optional<std::string_view> decide_divergence_label(const DecideLog& log);

}  // namespace velmora::web::conversation
