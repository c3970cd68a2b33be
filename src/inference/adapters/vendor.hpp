#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inference/adapters/spend.hpp"
#include "inference/context.hpp"
#include "inference/endpoint.hpp"
#include "inference/provider.hpp"
#include "inference/tool_loop.hpp"
#include "settings/settings.hpp"

/// All that sets one vendor's API apart from another's; `Adapter` does the rest.
namespace velmora::inference {

using TextSetting = std::optional<std::string> settings::Settings::*;

/// Where a key is looked for when the request brought none of this vendor's, in order.
struct KeySources {
    std::string_view variable;
    std::vector<TextSetting> settings;
    std::string_view when_missing;
};

/// In order of precedence.
struct ModelSources {
    std::string RequestContext::*choice;
    std::string_view variable;
    TextSetting setting;
    std::string_view standard;
};

struct Effort {
    std::string_view word;
    /// Tokens added to the output limit, where reasoning counts against it.
    int headroom = 0;
};

struct EffortScale {
    Effort low;
    Effort medium;
    Effort high;
    Effort highest;
};

/// One request, before it is put in a vendor's words. Each vendor sends the fields that it knows.
struct Query {
    std::string model;
    std::string_view effort;
    int output_limit = 0;
    double temperature = 0;
    bool json_mode = false;
    Json schema;
    /// The conversation so far, and the tools on offer, in the vendor's form.
    Json::array_t messages;
    std::optional<Json::array_t> tools;
};

/// One reply, read.
struct Completion {
    Turn turn;
    /// The reply stopped at the output limit, whatever it holds so far.
    bool cut_off = false;
    /// The whole message for the person.
    std::optional<std::string> refusal;
    /// Why the reply stopped short of an answer, for a reply that is no answer at all.
    std::optional<std::string> failure;
    /// The turn as it goes back into the conversation: untouched, since it may be signed.
    Json::array_t messages;
};

struct Vendor {
    Provider provider;
    KeySources key;
    ModelSources model;
    EffortScale efforts;
    int output_ceiling = std::numeric_limits<int>::max();
    /// How the vendor says that a reply was cut off, for the console.
    std::string_view cut_off_signal;
    std::vector<Price> prices;
    /// The names of the two counts in a reply's "usage".
    std::string_view input_count = "input_tokens";
    std::string_view output_count = "output_tokens";

    Endpoint (*endpoint)(const std::string& key);
    Json (*declare)(const ToolSchema& tool);
    /// Sends the query and gives the whole reply.
    Json (*exchange)(const Endpoint&, const Query&, const http::RetryPolicy&);
    /// Nothing for a reply that is not of the vendor's shape.
    std::optional<Completion> (*read)(const Json& reply);
    void (*add_results)(Json::array_t& messages, const std::vector<ToolResult>& results);
};

/// The model that a call of the current request goes to.
std::string model_for(const ModelSources& sources);

const Vendor& openai_vendor();
const Vendor& deepseek_vendor();
const Vendor& claude_vendor();

}  // namespace velmora::inference
