#pragma once

#include <atomic>
#include <limits>
#include <optional>

#include "inference/gateway.hpp"
#include "inference/google/generation.hpp"

namespace velmora::inference::google {

/// Gemini's REST API, paid for by a key. All threads together start one request in twelve seconds,
/// which is what a free key allows. A reply that is cut off is asked for once more with more room;
/// cut off again, its partial text answers a text call, and a JSON call fails.
class GeminiWire final : public Wire {
public:
    Reply send(const Call& call) override;
    std::string run_tool_loop(std::string_view prompt, const std::vector<ToolSchema>& tools,
                              const ToolExecutor& execute, const ToolOptions& options) override;

private:
    struct Answer {
        std::string text;
        /// The output limit at which the retry was cut off too.
        std::optional<int> cut_off_at;
    };

    Answer ask(const Call& call);
    /// Within the time-out, attempts and budget of `limits`.
    Generation generate(const Json& body, const Call& limits);
    void keep_pace(double budget_s) const;

    /// When the latest attempt began, in seconds of the monotonic clock.
    std::atomic<double> last_attempt_ = -std::numeric_limits<double>::infinity();
};

}  // namespace velmora::inference::google
