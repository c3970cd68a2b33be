#pragma once

#include <stdexcept>

#include "inference/adapters/spend.hpp"
#include "inference/adapters/vendor.hpp"
#include "inference/gateway.hpp"

namespace velmora::inference {

/// The vendor declined the request, in an exchange that otherwise went well.
class Refusal : public ExpectedFailure {
public:
    using ExpectedFailure::ExpectedFailure;
};

/// The wire to OpenAI, DeepSeek or Claude. Key and model are looked up anew for each call, so one
/// request's never serve another. A reply that reached its output limit, with or without text, is
/// asked for once more with twice the room. Cut off again, it fails a JSON call and a tool loop,
/// and a text call keeps its text, said on the console to be cut off. A reply that stopped short
/// for another reason is a failure, and so is a JSON call whose reply holds no JSON.
class Adapter final : public Wire {
public:
    explicit Adapter(const Vendor& vendor) : vendor_(vendor) {}

    Reply send(const Call& call) override;
    std::string run_tool_loop(std::string_view prompt, const std::vector<ToolSchema>& tools,
                              const ToolExecutor& execute, const ToolOptions& options) override;

    /// Of all replies so far, whoever paid for them.
    Spend session_spend() const { return meter_.totals(); }

private:
    struct Conversation;

    Conversation open(std::string_view prompt, std::optional<CallType> type, int max_tokens) const;
    Completion complete(const Conversation& conversation);
    Completion exchange(const Conversation& conversation, const Query& query);
    void meter(const Conversation& conversation, json::Field usage, double seconds);
    /// Twice `limit`, within the vendor's ceiling.
    int roomier(int limit) const;
    void announce_retry(const Query& query, const Turn& cut) const;
    /// The vendors' own advice on trying again, each wait said on the console, since a person
    /// may otherwise sit through a minute of silence.
    http::RetryPolicy patient_retries() const;
    std::string tag() const;

    const Vendor& vendor_;
    SpendMeter meter_;
};

}  // namespace velmora::inference
