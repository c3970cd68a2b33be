/*
 * Keeps one context for each thread and reads from it who pays, which key serves and where
 * failures are noted. Scopes swap a context in and put the former one back.
 */
#include "inference/context.hpp"

#include <utility>

#include "settings/settings.hpp"
#include "support/environment.hpp"

namespace velmora::inference {

RequestContext& request_context() {
    // Overrides the type's default of Denied, so a thread outside any scope has no payer and is
    // allowed.
    thread_local RequestContext context{.payer = std::nullopt};
    return context;
}

RequestScope::RequestScope(RequestContext context)
    : outer_(std::exchange(request_context(), std::move(context))) {}

RequestScope::~RequestScope() {
    // Scopes must end on the thread that opened them, innermost first.
    request_context() = std::move(outer_);
}

void ModelFailures::note(std::string line) {
    const std::lock_guard held(mutex_);
    // Later failures are dropped.
    if (!first_) first_ = std::move(line);
}

std::optional<std::string> ModelFailures::first() const {
    const std::lock_guard held(mutex_);
    return first_;
}

void note_model_failure(std::string_view line) {
    if (const auto& failures = request_context().failures) failures->note(std::string(line));
}

Status authorize_inference() {
    // An absent payer is not equal to Denied, so it passes.
    if (request_context().payer != Payer::Denied) return {};
    // The demonstrations are paid for by a key too, so they are no way round a missing one.
    return Failure{
        "No API key on file for this session. Add your own key in Settings to run the engine."};
}

std::string get_api_key() {
    if (const auto& own = request_context().api_key; !own.empty()) return own;
    return environment::get("GEMINI_API_KEY")
        .value_or(settings::current().gemini_api_key.value_or(""));
}

}  // namespace velmora::inference
