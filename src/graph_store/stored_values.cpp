#include "graph_store/stored_values.hpp"

#include "support/text.hpp"

namespace velmora::graph_store {
namespace {

/// Some of the engine's bindings take a bare "[...]" for a list and store it mangled.
constexpr std::string_view PREFIX = "JSON:";

}  // namespace

std::string kuzu_safe_json_dumps(const Json& value) {
    return std::string(PREFIX) + json::dump(value);
}

Json kuzu_safe_json_loads(std::string_view raw, Json fallback) {
    return json::parse(text::remove_prefix(raw, PREFIX), {.allow_non_finite = true})
        .value_or(std::move(fallback));
}

}  // namespace velmora::graph_store
