/*
 * Cleans the options of a request and, for callers that need a real choice, refuses a list that is
 * too short.
 */
#include "web/conversation/named_options.hpp"

#include "http/message.hpp"
#include "support/text.hpp"

namespace velmora::web::conversation {

std::vector<engine::assessment::Option> named_options(const std::vector<OptionInput>& input) {
    std::vector<engine::assessment::Option> named;
    for (const auto& option : input) {
        auto name = text::trim(option.name.value_or(""));
        if (name.empty()) continue;
        named.push_back({std::move(name), text::trim(option.desc.value_or(""))});
    }
    return named;
}

std::vector<engine::assessment::Option> at_least_two_named_options(
    const std::vector<OptionInput>& input) {
    auto named = named_options(input);
    // Counted after the blanks are gone: "Stay" and "  " leave one and are refused, while "Stay"
    // twice passes.
    if (named.size() < 2) throw http::HttpError(400, "At least two named options are required.");
    return named;
}

}  // namespace velmora::web::conversation
