#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/llm.hpp"

/// A turn in which the model first works out a structure (Call A) and then gives it a voice
/// (Call B). The halves stand apart because callers search, decide or leave between them. A call
/// that fails is reported on the console after `error_tag`, such as "[WISDOM CALL A ERROR]: ".
namespace velmora::engine {

/// The map that the model answered with, parsed or in text. An empty map when it said anything
/// else, so that the caller's defaults apply; a failure only when it did not answer.
Result<Json> ask_structure(std::string_view prompt, const CallOptions& options,
                           std::string_view error_tag);

/// The trimmed text of a text call; `fallback` in place of a failed or blank one.
std::string ask_voice(std::string_view prompt, CallOptions options, std::string_view error_tag,
                      std::string_view fallback);

}  // namespace velmora::engine
