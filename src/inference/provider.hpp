#pragma once

#include <optional>
#include <string_view>

#include "support/result.hpp"
#include "support/words.hpp"

/// Which provider serves a call.
namespace velmora::inference {

enum class Provider { Vertex, Gemini, Claude, OpenAi, DeepSeek };
VELMORA_WORDS(Provider, {Provider::Vertex, "vertex"}, {Provider::Gemini, "gemini"},
              {Provider::Claude, "claude"}, {Provider::OpenAi, "openai"},
              {Provider::DeepSeek, "deepseek"})

/// The one model behind both of Google's wires.
inline constexpr std::string_view GEMINI_MODEL = "gemini-2.5-pro";

/// As it is shown: "Vertex", "OpenAI".
std::string_view provider_label(Provider provider);

/// Nothing for an empty key; Gemini for one of no known form. OpenAI's keys of other forms than a
/// project key are OpenAI's too, though `check_own_key` refuses them.
std::optional<Provider> provider_for_key(std::string_view key);

/// Whether a person's own key may be sent to its provider. OpenAI's service-account, admin and
/// older keys begin as DeepSeek's do, and are refused rather than sent to either company; the
/// failure asks for a project key.
Status check_own_key(std::string_view key);

/// Serves when the deployment pays. A setting that names no provider means Vertex.
Provider deployer_provider();

/// The provider of this request's own key, else the deployer's.
Provider resolve_provider();

/// The label of that provider, for a text that tells the person who serves them.
std::string_view resolved_provider_label();

}  // namespace velmora::inference
