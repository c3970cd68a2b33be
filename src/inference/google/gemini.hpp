#pragma once

#include <atomic>
#include <limits>

#include "inference/gateway.hpp"
#include "inference/google/generation.hpp"

namespace velmora::inference::google {

/// Gemini's REST API, paid for by a key. All threads together start one request in twelve seconds,
/// which is what a free key allows. A reply that is cut off is asked for once more with more room,
/// and after that its partial text is the answer.
class GeminiWire final : public Wire {
public:
    Reply send(const Call& call) override;
    std::string run_tool_loop(std::string_view prompt, const std::vector<ToolSchema>& tools,
                              const ToolExecutor& execute, const ToolOptions& options) override;

private:
    std::string ask(const Call& call);
    /// Within the time-out, attempts and budget of `limits`.
    Generation generate(const Json& body, const Call& limits);
    void keep_pace(double budget_s) const;

    /// When the latest attempt began, in seconds of the monotonic clock.
    std::atomic<double> last_attempt_ = -std::numeric_limits<double>::infinity();
};

}  // namespace velmora::inference::google
