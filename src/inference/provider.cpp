#include "inference/provider.hpp"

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

}  // namespace

std::string_view provider_label(Provider provider) {
    return lists::find(PROVIDERS, provider, &Row::provider)->label;
}

std::optional<Provider> provider_for_key(std::string_view key) {
    if (key.empty()) return std::nullopt;
    for (const auto& row : PROVIDERS) {
        if (row.key_prefix && key.starts_with(*row.key_prefix)) return row.provider;
    }
    return DEFAULT_USER_PROVIDER;
}

Provider deployer_provider() {
    const auto named = from_word<Provider>(settings::current().deployer_provider);
    return named.value_or(DEFAULT_DEPLOYER_PROVIDER);
}

Provider resolve_provider() {
    return provider_for_key(request_context().api_key).value_or(deployer_provider());
}

}  // namespace velmora::inference
