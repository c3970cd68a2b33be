#pragma once

#include "inference/gateway.hpp"
#include "kit/provider/script.hpp"
#include "kit/sandbox.hpp"

namespace velmora::kit {

/// Plays every provider, in this process, for as long as it lives. A JSON call gets the answer
/// parsed, or as text when it is no JSON.
///
///     kit::ScriptedProvider model;
///     model.on("MORAL OPENING", "What is at stake?").fail_on("MAXIM TO TEST:");
class ScriptedProvider final : public Script, inference::Wire, Scoped {
public:
    ScriptedProvider() : before_(inference::exchange_wire(this)) {}
    ~ScriptedProvider() override { inference::exchange_wire(before_); }

private:
    inference::Reply send(const inference::Call& call) override;
    std::string run_tool_loop(std::string_view prompt,
                              const std::vector<inference::ToolSchema>& tools,
                              const inference::ToolExecutor& execute,
                              const inference::ToolOptions& options) override;

    inference::Wire* before_;
};

}  // namespace velmora::kit
