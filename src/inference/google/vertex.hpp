#pragma once

#include <mutex>

#include "inference/gateway.hpp"
#include "inference/google/credentials.hpp"
#include "inference/google/generation.hpp"

namespace velmora::inference::google {

/// Gemini through Vertex AI, paid for by the deployment's cloud project. A call has four attempts,
/// shared between cut-off replies and a busy service, and never settles for a partial text. A tool
/// loop does not retry a busy service; a turn of it that is cut off is asked for once more with
/// twice the room, and fails if it is cut off again.
class VertexWire final : public Wire {
public:
    Reply send(const Call& call) override;
    std::string run_tool_loop(std::string_view prompt, const std::vector<ToolSchema>& tools,
                              const ToolExecutor& execute, const ToolOptions& options) override;

private:
    std::string ask(const Call& call);
    Generation generate(const Json& body, const http::RetryPolicy& retries = {});

    Credentials credentials_;
    std::once_flag announced_;
};

}  // namespace velmora::inference::google
