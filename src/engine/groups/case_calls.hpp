#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/foundation/llm.hpp"

/// What the model calls of this folder have in common.
namespace velmora::engine::groups {

/// How much of a case is shown to a call that only reads it.
inline constexpr std::size_t CASE_EXCERPT_LENGTH = 3000;

/// The trimmed reply to a SOCRATIC text call. An empty one is a failure.
inline Result<std::string> ask_socratic(std::string_view prompt, int max_tokens) {
    auto reply = ask_text(prompt, {.call_type = CallType::Socratic, .max_tokens = max_tokens});
    if (!reply) return Failure{"The model did not answer."};
    return *std::move(reply);
}

}  // namespace velmora::engine::groups
