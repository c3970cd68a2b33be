#pragma once

#include <string_view>
#include <utility>

#include "support/console.hpp"
#include "support/result.hpp"

namespace velmora {

/// As `attempt`, and a failure is also printed after `heading`.
template <class Action>
auto attempt_aloud(std::string_view heading, Action&& action) {
    auto outcome = attempt(std::forward<Action>(action));
    if (!outcome) console::line("{}{}", heading, outcome.error().message);
    return outcome;
}

}  // namespace velmora
