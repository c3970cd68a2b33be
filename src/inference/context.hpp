#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "support/result.hpp"
#include "support/words.hpp"

/// Whose key serves the model calls of the present request, and who pays for them.
namespace velmora::inference {

enum class Payer {
    Denied,
    /// The session's own key.
    Byok,
    /// The deployment.
    Operator,
};
VELMORA_WORDS(Payer, {Payer::Denied, "denied"}, {Payer::Byok, "byok"},
              {Payer::Operator, "operator"})

/// The model calls of one request that failed, for the answer to say so. Thread-safe, so that the
/// threads that work for a request can share it.
class ModelFailures {
public:
    void note(std::string line);
    /// The first that was noted, in words that are safe to show.
    std::optional<std::string> first() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::string> first_;
};

/// An empty text means that the session made no choice.
struct RequestContext {
    /// Never taken from what a client sent. None at the terminal, where every call is allowed.
    std::optional<Payer> payer = Payer::Denied;
    /// Also selects the provider.
    std::string api_key;
    std::string claude_model;
    std::string openai_model;
    std::string deepseek_model;
    /// None outside a request that asks to hear of failures; it outlives a change of payer.
    std::shared_ptr<ModelFailures> failures;
};

/// This thread's values. Outside any `RequestScope` there is no payer and no key.
RequestContext& request_context();

/// Gives this thread a context until the scope ends, so that nothing of one request is left for the
/// next. Every request opens one, and starts as denied; a thread that works for a request opens one
/// on a copy of that request's context.
class RequestScope {
public:
    explicit RequestScope(RequestContext context = {});
    ~RequestScope();
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

private:
    RequestContext outer_;
};

/// Whether this request may spend on a model call; the failure tells the person why not.
Status authorize_inference();

/// Tells the present request, if it listens, that a model call failed; `line` has no key in it.
void note_model_failure(std::string_view line);

/// The key for Gemini's REST wire: the request's, else the environment's, else the settings'.
std::string get_api_key();

}  // namespace velmora::inference
