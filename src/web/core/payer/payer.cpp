/*
 * Fills the request context that says who pays for a request's model calls. `denied_by_default`
 * opens a fresh context around a handler; inside it the other functions look up a key and hand it
 * to `pay_with`, which overwrites that context. Once the handler returns, the same context yields
 * the key to mask, and the shared failure record yields the header. Authorization therefore has to
 * happen inside the wrapped handler, before its first model call.
 */
#include "web/core/payer/payer.hpp"

#include <utility>

#include "http/redaction.hpp"
#include "http/url.hpp"
#include "inference/context.hpp"
#include "inference/endpoint.hpp"
#include "sessions/manager.hpp"
#include "settings/settings.hpp"
#include "support/json.hpp"
#include "web/core/payer/key_files.hpp"

namespace velmora::web {

void pay_with(const ProviderKey& key) {
    using inference::Payer;
    const auto otherwise = settings::current().operator_mode ? Payer::Operator : Payer::Denied;
    auto& context = inference::request_context();
    // A key that is present gives Byok even in operator mode; an empty one gives Operator or
    // Denied. The failure record is carried over because `denied_by_default` still reads it after
    // the payer has changed.
    context = {.payer = key.api_key.empty() ? otherwise : Payer::Byok,
               .api_key = key.api_key,
               .claude_model = key.claude_model,
               .openai_model = key.openai_model,
               .deepseek_model = key.deepseek_model,
               .failures = std::move(context.failures)};
}

namespace {

/// A failure's sentence on the page, where it may quote a provider's error body.
std::string failure_in_words(std::string body) {
    auto answer = json::parse(body);
    // A body that is not a JSON object with a string `detail` goes out unchanged.
    if (!answer || !answer->is_object() || !(*answer)["detail"].is_string()) return body;
    (*answer)["detail"] = inference::in_providers_words((*answer)["detail"].get<std::string>());
    return json::dump(*answer);
}

}  // namespace

http::Handler denied_by_default(http::Handler handler) {
    return [handler = std::move(handler)](const http::Request& request) {
        // Held here as well as in the context, so it can be read after the handler whatever became
        // of the context.
        const auto failures = std::make_shared<inference::ModelFailures>();
        const inference::RequestScope scope({.failures = failures});
        auto response = handler(request);
        // A failure's sentence may quote what a provider said, and so the key that paid.
        if (const auto& key = inference::request_context().api_key;
            response.status == 500 && !key.empty()) {
            response.body = http::redact(response.body, {key});
        }
        if (response.status == 500) response.body = failure_in_words(std::move(response.body));
        if (const auto line = failures->first()) {
            response.headers.set(std::string(MODEL_FAILURE_HEADER),
                                 http::percent_encode(inference::in_providers_words(*line)));
        }
        return response;
    };
}

namespace {

ProviderKey saved_key_of(const sessions::SessionIdentity& session) {
    const auto owner = owner_name(session);
    return session.is_organization() ? contributors_key(owner) : load_owner_key(owner);
}

}  // namespace

ProviderKey contributors_key(std::string_view contributor_tag) {
    auto key = load_owner_key(contributor_tag);
    // On a single-user machine a contributor without a key gets the device owner's; elsewhere the
    // key stays empty and `pay_with` decides.
    if (key.api_key.empty() && single_user_no_deployer()) key = load_owner_key(device_owner_name());
    return key;
}

void apply_session_api_key(sessions::SessionIdentity& session) {
    auto key = session.provider_key();
    // A key the session already holds ends the lookup, even if it is empty.
    if (!key) key = saved_key_of(session);
    // The demonstration's payer is stored in the session too, so the next request finds it there.
    if (key->api_key.empty() && session.is_demo) {
        session.set_provider_key(pay_for_demonstration());
        return;
    }
    session.set_provider_key(*key);
    pay_with(*key);
}

bool demonstration_is_paid() {
    return settings::current().operator_mode || !demonstrations_key().api_key.empty();
}

ProviderKey demonstrations_key() {
    return single_user_no_deployer() ? newest_saved_key() : ProviderKey{};
}

ProviderKey pay_for_demonstration() {
    const auto key = demonstrations_key();
    pay_with(key);
    return key;
}

void authorize_by_session_id(std::string_view session_id) {
    if (const auto session = sessions::session_manager().get(session_id))
        apply_session_api_key(*session);
}

void authorize_by_contributor(std::string_view tag) {
    // An empty tag is never looked up; it reaches `pay_with` as an empty key.
    pay_with({.api_key = tag.empty() ? "" : contributors_key(tag).api_key});
}

bool single_user_no_deployer() {
    return settings::current().single_user_mode && !settings::current().operator_mode;
}

}  // namespace velmora::web
