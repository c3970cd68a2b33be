#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "inference/call.hpp"

/// The one road from the engine to the language models. Safe from any thread; the key and the payer
/// are those of the calling thread's request. Ctrl-C passes through all of these.
namespace velmora::engine {

using inference::CallOptions;
using inference::CallType;
using inference::Reply;
using inference::Thinking;
using inference::ToolExecutor;
using inference::ToolOptions;
using inference::ToolSchema;

/// Makes one call and reports it on the console. Whatever goes wrong at the provider, safety stops
/// and refusals included, comes back as a failed reply and never as an exception.
Reply call_llm(std::string_view prompt, const CallOptions& options = {});

struct TextRules {
    /// In code points, after trimming.
    std::size_t min_length = 1;
    /// Applies `strip_llm_artifacts`, which also cuts at a Markdown "###".
    bool strip_artifacts = false;
    /// Why a reply shorter than `min_length` is no text.
    std::string_view too_short = "The model's reply was too short.";
};

/// A text call, whatever `options.use_json` says. The trimmed reply; else the call's failure, or
/// `rules.too_short`.
Result<std::string> ask_for_text(std::string_view prompt, CallOptions options = {},
                                 const TextRules& rules = {});

/// The same, with nothing for a failed or a too short reply.
std::optional<std::string> ask_text(std::string_view prompt, CallOptions options = {},
                                    const TextRules& rules = {});

/// The reply as `read_map` of replies.hpp finds it. Nothing for a failed or an unreadable one, so
/// an empty map is something that the model really said.
std::optional<Json> ask_map(std::string_view prompt, const CallOptions& options = {});

/// For a feature that cannot go on without its tools.
class AgenticToolsUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The model's final text, which may be empty. The one failure returned is that nobody pays: its
/// message is for showing, in place of the answer. Whatever goes wrong at the provider is thrown.
Result<std::string> call_llm_with_tools(std::string_view prompt,
                                        const std::vector<ToolSchema>& tool_schemas,
                                        const ToolExecutor& tool_executor,
                                        const ToolOptions& options = {});

/// Has the model put the difference between DESTROY and DEGRADE in its own words, to anchor the
/// ratings that follow. Nothing when it does not answer.
std::optional<std::string> prime_structural_frame();

}  // namespace velmora::engine
