#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

#include "support/console.hpp"
#include "support/result.hpp"

namespace velmora::engine::phases {

/// What `step` gives. If it throws, the error is printed after `tag` and `fallback` stands in.
template <class Step, class Value = std::invoke_result_t<Step>>
Value guarded(std::string_view tag, std::type_identity_t<Value> fallback, Step&& step) {
    auto outcome = attempt(std::forward<Step>(step));
    if (outcome) return std::move(*outcome);
    console::line("{}{}", tag, outcome.error().message);
    return fallback;
}

}  // namespace velmora::engine::phases
