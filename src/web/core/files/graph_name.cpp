/*
 * Turns typed text into a `GraphName`, or into one sentence that says why it cannot be one.
 * `typed` trims the text, turns away an empty one, runs the `REFUSALS` in order and only then puts
 * "_" for the blanks. `graph_name_of` wraps it for request handlers, where the sentence becomes
 * the message of an `HttpError`. The constructor is private, so a new check added to the list
 * holds for both ways in.
 */
#include "web/core/files/graph_name.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include <fmt/format.h>

#include "http/message.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"
#include "web/core/files/graph_entries.hpp"

namespace velmora::web {
namespace {

/// File systems allow 255 bytes, and the longest side file adds some 25 to the name.
constexpr std::size_t LONGEST_NAME_BYTES = 200;

bool is_control_or_format(char32_t c) {
    return text::is_control(c) || text::is_format(c);
}

bool leads_elsewhere(std::string_view name) {
    // The backslash is refused here as well, though `can_name_a_graph` looks only for "/".
    return name == "." || name == ".." || name.find_first_of("/\\") != name.npos;
}

using Refusal = std::function<std::optional<std::string>(const std::string&, const NameRule&)>;

/// In the order in which they are asked, so that a name hears of its first fault.
const std::array<Refusal, 5> REFUSALS{
    [](const std::string& name, const NameRule& rule) -> std::optional<std::string> {
        // The size is in bytes, not characters: 100 letters of two bytes each just pass, and 101
        // make 202 and are refused. Putting "_" for blanks later cannot lengthen the name.
        if (name.size() <= LONGEST_NAME_BYTES) return std::nullopt;
        return fmt::format("{} is too long.", rule.field);
    },
    [](const std::string& name, const NameRule& rule) -> std::optional<std::string> {
        if (std::ranges::none_of(text::decode(name), is_control_or_format)) return std::nullopt;
        return fmt::format("{} cannot hold line breaks, other control characters or characters "
                           "that are drawn as nothing.",
                           rule.field);
    },
    [](const std::string& name, const NameRule& rule) -> std::optional<std::string> {
        if (!leads_elsewhere(name)) return std::nullopt;
        return fmt::format("{} must be a graph's name, not a path.", rule.field);
    },
    [](const std::string& name, const NameRule& rule) -> std::optional<std::string> {
        if (text::shows_anything(name)) return std::nullopt;
        return fmt::format("{} must show at least one letter, digit or sign.", rule.field);
    },
    [](const std::string& name, const NameRule& rule) -> std::optional<std::string> {
        // The reserved test needs the final form: "Ann chat" looks harmless as typed, but would be
        // stored as "Ann_chat", which ends as a side file of "Ann" begins.
        if (!rule.beside_system_files || !is_reserved_graph_name(graph_name_form(name))) {
            return std::nullopt;
        }
        return fmt::format(
            "The name '{}' is kept for the system's own graphs and files; choose another.", name);
    },
};

}  // namespace

Result<GraphName> GraphName::typed(std::string_view given, const NameRule& rule) {
    const auto name = text::trim(given);
    if (name.empty()) {
        return Failure{rule.when_empty.empty() ? fmt::format("{} cannot be empty.", rule.field)
                                               : std::string(rule.when_empty)};
    }
    // The checks see the trimmed name with its inner blanks still in place, so a refusal that
    // quotes the name shows what was typed.
    for (const auto& refusal : REFUSALS) {
        if (auto sentence = refusal(name, rule)) return Failure{std::move(*sentence)};
    }
    return GraphName(graph_name_form(name));
}

std::filesystem::path GraphName::database() const {
    return settings::data_directory() / (text_ + ".db");
}

GraphName graph_name_of(std::string_view given, const NameRule& rule) {
    auto name = GraphName::typed(given, rule);
    if (!name) throw http::HttpError(400, name.error().message);
    return std::move(*name);
}

}  // namespace velmora::web
