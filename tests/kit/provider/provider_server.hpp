#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/server.hpp"
#include "kit/provider/script.hpp"
#include "kit/sandbox.hpp"

namespace velmora::kit {

using Variables = std::map<std::string, std::optional<std::string>>;

/// What sends all five wires to a server at `url`, with `ProviderServer::DEPLOYER_KEY` as the
/// deployment's key. The credentials for Vertex are written into `folder`; they are exchanged at
/// the server's "/token".
Variables provider_variables(const std::string& url, const TemporaryFolder& folder);

/// Plays every provider on loopback, for tests of whole programs.
///
///     kit::ProviderServer model;
///     model.on("MORAL OPENING", "What is at stake?");
///     kit::TerminalProcess chat({kit::program("zeq_main"), {}, model.environment()});
///
/// The deployment pays through OpenAI's wire, which has no pacing, and a scripted failure is a 400,
/// which no wire retries. A person's own key selects its wire as ever, so a Gemini key waits twelve
/// seconds between calls. A call's record holds what the wire carried: the key, even the
/// deployment's; `max_tokens` with room for reasoning; from OpenAI no JSON mode or temperature.
///
/// For those who cannot call it directly: POST /rules is `load`, POST /release is `release`, and
/// GET /calls lists each call's "prompt", "api_key" and "tool_results".
class ProviderServer final : public Script, Scoped {
public:
    static constexpr const char* DEPLOYER_KEY = "the-deployments-own-key";

    /// 0 takes any free port.
    explicit ProviderServer(int port = 0);
    ~ProviderServer();

    std::string url() const { return server_.url(); }

    /// The lines of a settings file that choose the wire.
    static std::string settings();
    /// For a child program. `VELMORA_SETTINGS` names a new file of `settings()` and
    /// `more_settings`, such as "OPERATOR_MODE = true".
    Variables environment(std::string_view more_settings = "") const;

    /// Calls whose prompt holds `phrase` are recorded at once, but answered only on `release`.
    void hold(std::string phrase);
    /// The same, but for at most this long, in real time.
    void delay(std::string phrase, clock::Seconds duration);
    /// Ends every hold and delay.
    void release();
    /// Returns once that many calls with `phrase` have arrived. Throws after a minute.
    void wait_for_calls(std::string_view phrase, std::size_t count = 1);

    /// Adds rules in the form of a script file (see CONTRIBUTING.md). Throws if one is malformed.
    void load(const Json& rules);

private:
    struct Hold {
        std::string phrase;
        clock::Seconds duration;
    };

    http::Response serve(const http::Request& request);
    http::Response answer(const http::Request& request);
    Turn begin_call(const Asked& asked);
    Turn resume_call(std::size_t index, const Asked& asked);

    TemporaryFolder folder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Hold> holds_;
    std::size_t releases_ = 0;
    /// By the index of the call, for those that wait for their tools' results.
    std::map<std::size_t, Answer> unfinished_;
    /// Last, so that it has stopped before the rest goes.
    http::Server server_;
};

}  // namespace velmora::kit
