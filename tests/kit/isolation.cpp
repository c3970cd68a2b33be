/*
 * Unsets the variables that could bring a developer's keys, service settings or proxies into a
 * test, and fixes the time zone.
 */
#include "kit/isolation.hpp"

#include <unistd.h>

#include <ctime>

#include "support/environment.hpp"
#include "support/text.hpp"

namespace velmora::kit {

void forget_developers_environment() {
    // Names are copied first, because unsetting a variable changes `environ` during the walk.
    std::vector<std::string> names;
    for (auto** entry = environ; *entry; ++entry) names.push_back(text::before(*entry, "="));
    for (const auto& name : names) {
        const bool ours = text::starts_with_any(
            name, {"VELMORA_", "GEMINI_", "GOOGLE_", "OPENAI_", "OPEN_AI_", "DEEPSEEK_", "CLAUDE_",
                   "ANTHROPIC_", "TAVILY_", "CLOUDSDK_"});
        if (ours || text::lower(name).ends_with("_proxy")) environment::set(name, std::nullopt);
    }
    environment::set("TZ", "UTC");
    ::tzset();
}

}  // namespace velmora::kit
