#include <algorithm>
#include <array>

#include "engine/foundation/llm.hpp"
#include "http/client.hpp"
#include "inference/endpoint.hpp"
#include "inference/provider.hpp"
#include "settings/settings.hpp"
#include "support/json.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"
#include "web/account/prompts.hpp"
#include "web/account/routes.hpp"
#include "web/core/access/request.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/payer/key_files.hpp"
#include "web/core/payer/payer.hpp"

namespace velmora::web::account {
namespace {

using inference::Provider;

struct OwnerQuery {
    std::string owner;
    /// The owner is a contributor to the organisation's graph, whose sessions a key of the
    /// device's person may pay for.
    bool contributor = false;

    static constexpr std::array REQUIRED{"owner"};
};
VELMORA_RECORD(OwnerQuery, owner, contributor)

struct ApiKeyStatusResponse {
    bool has_key = false;
    std::string provider;
    std::string claude_model;
    std::string openai_model;
    std::string deepseek_model;
};
VELMORA_RECORD(ApiKeyStatusResponse, has_key, provider, claude_model, openai_model, deepseek_model)

struct ApiKeySaveRequest : ProviderKey {
    std::string owner;

    static constexpr std::array REQUIRED{"owner", "api_key"};
};
BOOST_DESCRIBE_STRUCT(ApiKeySaveRequest, (ProviderKey), (owner))

/// Either what was saved, or why the provider did not take the key.
struct ApiKeySaveResponse {
    bool ok = false;
    Omittable<Provider> provider;
    Omittable<std::string> claude_model;
    Omittable<std::string> openai_model;
    Omittable<std::string> deepseek_model;
    Omittable<std::string> error;
    /// With `error`: what the provider said of the key, in its own words and without its wire.
    Omittable<std::string> reason;
};
VELMORA_RECORD(ApiKeySaveResponse, ok, provider, claude_model, openai_model, deepseek_model, error,
               reason)

struct ModelMenu {
    Provider provider;
    std::string ProviderKey::*choice;
    /// The first is the default.
    std::array<std::string_view, 2> models;
};

/// A Gemini key has no choice.
constexpr std::array<ModelMenu, 3> MODEL_MENUS{{
    {Provider::Claude, &ProviderKey::claude_model, {"claude-opus-5", "claude-sonnet-5"}},
    {Provider::OpenAi, &ProviderKey::openai_model, {"gpt-5.6-sol", "gpt-5.6-terra"}},
    {Provider::DeepSeek, &ProviderKey::deepseek_model, {"deepseek-v4-pro", "deepseek-v4-flash"}},
}};

const ModelMenu* menu_of(Provider provider) {
    return lists::find(MODEL_MENUS, provider, &ModelMenu::provider);
}

std::string checked_model(const ModelMenu& menu, std::string_view requested) {
    auto model = text::or_else(text::trim(requested), menu.models.front());
    if (text::equals_any(model, menu.models)) return model;
    throw HttpError(400, fmt::format("Unrecognised {} model '{}'.",
                                     inference::provider_label(menu.provider), model));
}

/// The key goes into a request's header, where a line break could start something else. A key that
/// may go to no provider is refused before any trial call.
std::string checked_key(std::string_view entered) {
    auto key = text::trim(entered);
    if (key.empty()) throw HttpError(400, "API key cannot be empty.");
    const auto is_stray = [](char32_t c) { return text::is_control(c) || text::is_space(c); };
    if (std::ranges::any_of(text::decode(key), is_stray)) {
        throw HttpError(400, "API key cannot contain white space or control characters.");
    }
    if (const auto usable = inference::check_own_key(key); !usable) {
        throw HttpError(400, usable.error().message);
    }
    return key;
}

/// What the provider said of the key, in its own words, else the failure without the body that it
/// quotes, which is for a developer and not a person. A failed call gives those words already,
/// after the status of the reply.
std::string providers_reason(std::string_view failure) {
    if (auto said = inference::providers_message(failure)) return *std::move(said);
    static const Regex after_status(R"(^\d{3} [^:]*: )");
    const auto words = after_status.replace_first(failure, "");
    return text::trim_right(text::trim(std::string_view(words).substr(0, words.find('{'))), ":");
}

/// Any answer at all shows that the key is live. Providers quote a key that they refuse.
Status probe(const ProviderKey& key) {
    pay_with(key);
    const auto reply = engine::call_llm(prompts::key_probe, {.call_type = engine::CallType::Light});
    if (!reply.failed()) return {};
    return Failure{text::or_else(http::redact(reply.failure()->message, {key.api_key}),
                                 "The key could not be validated.")};
}

/// The key that pays for the owner's sessions: for a demonstration, the one that pays for it.
ProviderKey key_paying_for(const OwnerQuery& query) {
    if (is_demonstration_owner(query.owner)) return demonstrations_key();
    return query.contributor ? contributors_key(query.owner) : load_owner_key(query.owner);
}

/// A key entered in a demonstration is the person's, on the one machine where that person is
/// known.
std::string owner_of_saved_key(const std::string& owner) {
    if (!is_demonstration_owner(owner)) return owner;
    if (!settings::current().single_user_mode) {
        throw HttpError(400,
                        "A demonstration keeps no key. Save yours in Settings of your own graph.");
    }
    return device_owner_name();
}

ApiKeyStatusResponse apikey_status(const http::Query<OwnerQuery>& query) {
    if (settings::current().operator_mode) return {.has_key = true};
    require_short_name("owner", query.owner);
    const auto saved = key_paying_for(query);
    const auto provider = inference::provider_for_key(saved.api_key);
    if (!provider) return {.has_key = false};

    ProviderKey shown;
    if (const auto* menu = menu_of(*provider)) shown.*menu->choice = saved.*menu->choice;
    return {.has_key = true,
            .provider = std::string(to_word(*provider)),
            .claude_model = shown.claude_model,
            .openai_model = shown.openai_model,
            .deepseek_model = shown.deepseek_model};
}

ApiKeySaveResponse apikey_save(const ApiKeySaveRequest& req) {
    require_short_name("owner", req.owner);
    const auto owner = owner_of_saved_key(req.owner);
    ProviderKey key{.api_key = checked_key(req.api_key)};
    const auto provider = inference::provider_for_key(key.api_key).value();
    if (const auto* menu = menu_of(provider)) {
        key.*menu->choice = checked_model(*menu, req.*menu->choice);
    }
    if (const auto live = probe(key); !live) {
        const auto& failure = live.error().message;
        return {.ok = false, .error = failure, .reason = providers_reason(failure)};
    }

    save_owner_key(owner, key);
    return {.ok = true,
            .provider = provider,
            .claude_model = key.claude_model,
            .openai_model = key.openai_model,
            .deepseek_model = key.deepseek_model};
}

}  // namespace

void add_key_routes(http::Router& router) {
    router.get("/user/apikey/status", apikey_status);
    router.post("/user/apikey/save", apikey_save);
}

}  // namespace velmora::web::account
