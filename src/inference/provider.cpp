#include "inference/provider.hpp"

#include <algorithm>
#include <array>

#include "inference/context.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"

namespace velmora::inference {
namespace {

constexpr auto DEFAULT_USER_PROVIDER = Provider::Gemini;
constexpr auto DEFAULT_DEPLOYER_PROVIDER = Provider::Vertex;

struct Row {
    Provider provider;
    std::string_view label;
    /// None where a person's own key cannot select the provider.
    std::optional<std::string_view> key_prefix;
};

/// DeepSeek comes last, as its prefix also begins Claude's and OpenAI's.
constexpr std::array<Row, 5> PROVIDERS{{
    {Provider::Vertex, "Vertex", std::nullopt},
    {Provider::Gemini, "Gemini", "AIza"},
    {Provider::Claude, "Claude", "sk-ant-"},
    {Provider::OpenAi, "OpenAI", "sk-proj-"},
    {Provider::DeepSeek, "DeepSeek", "sk-"},
}};

/// OpenAI's keys that are not project keys: these forms, and older keys that hold its marker.
constexpr std::array<std::string_view, 3> OTHER_OPENAI_PREFIXES{"sk-svcacct-", "sk-admin-",
                                                                "sk-None-"};
constexpr std::string_view OPENAI_MARKER = "T3BlbkFJ";

std::optional<Provider> by_prefix(std::string_view key) {
    for (const auto& row : PROVIDERS) {
        if (row.key_prefix && key.starts_with(*row.key_prefix)) return row.provider;
    }
    return std::nullopt;
}

bool is_other_openai_key(std::string_view key) {
    if (by_prefix(key) != Provider::DeepSeek) return false;
    const auto has_prefix = [&](std::string_view prefix) { return key.starts_with(prefix); };
    return std::ranges::any_of(OTHER_OPENAI_PREFIXES, has_prefix) ||
           key.find(OPENAI_MARKER) != std::string_view::npos;
}

}  // namespace

std::string_view provider_label(Provider provider) {
    return lists::find(PROVIDERS, provider, &Row::provider)->label;
}

std::optional<Provider> provider_for_key(std::string_view key) {
    if (key.empty()) return std::nullopt;
    if (is_other_openai_key(key)) return Provider::OpenAi;
    return by_prefix(key).value_or(DEFAULT_USER_PROVIDER);
}

Status check_own_key(std::string_view key) {
    if (!is_other_openai_key(key)) return {};
    return Failure{
        "This OpenAI key is a service-account, admin or older key, which Velmora does not use. "
        "Create a project key at OpenAI (it begins with \"sk-proj-\") and enter that instead."};
}

Provider deployer_provider() {
    const auto named = from_word<Provider>(settings::current().deployer_provider);
    return named.value_or(DEFAULT_DEPLOYER_PROVIDER);
}

Provider resolve_provider() {
    return provider_for_key(request_context().api_key).value_or(deployer_provider());
}

std::string_view resolved_provider_label() {
    return provider_label(resolve_provider());
}

}  // namespace velmora::inference
