#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inference/call.hpp"
#include "support/json.hpp"

/// Readers of what a model wrote. None throws, and a failed reply always reads as nothing.
namespace velmora::engine {

/// Cuts the text before a leaked chat-role marker, and then trims it. "###" is such a marker.
std::string strip_llm_artifacts(std::string_view reply);

/// The map (or list) that the reply is: parsed already, or the span of its text from the first
/// opening bracket of that kind to the last closing one, which also sheds fences and prose.
std::optional<Json> read_map(const inference::Reply& reply);
std::optional<Json> read_list(const inference::Reply& reply);
/// The same, but a span that is no JSON is reported on the console after `error_tag`.
std::optional<Json> read_map(const inference::Reply& reply, std::string_view error_tag);
std::optional<Json> read_list(const inference::Reply& reply, std::string_view error_tag);

/// The first map or list in the reply, if need be after repairing copied type names and single
/// quotes.
std::optional<Json> safe_atomic_parse(const inference::Reply& reply);

/// Rewrites almost-JSON (True, None, single quotes, trailing commas, a missing closer) as JSON
/// text, or as "{}" when nothing can be salvaged. It can damage valid JSON.
std::string velmora_json_healer(std::string_view raw_text);
/// The same, after removing code fences.
std::string heal_json_with_markdown(std::string_view raw_text);
/// Parses the text without its fences, healing it only when that fails. An empty map when nothing
/// usable is left.
Json safe_json_parse(std::string_view raw_text);

/// The `json::plain` form of the value, in which a null reads "None". The default is for a missing
/// key only.
std::string plain_field(const Json& map, std::string_view key, std::string_view when_missing);

/// The plain form of each item of a list that is not empty, zero, false or null.
std::vector<std::string> present_items(json::Field list);

}  // namespace velmora::engine
