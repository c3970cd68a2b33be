/*
 * Has the model sort a person's raw arguments into premises, flags and tensions, and draws the
 * outcome as a boxed text panel. `restructure_arguments` makes the call and gives a usable reply
 * to `read_argument_structure`, which can also be called on a record already at hand.
 * `format_restructure_display` works from the structure alone and asks no model.
 */
#include "engine/decision/restructuring.hpp"

#include "engine/decision/prompts.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/replies.hpp"
#include "inference/provider.hpp"
#include "support/fill.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::decision {
namespace {

// The columns for text alone. With a blank on either side the horizontal rules are 58 strokes
// long, and with the borders the panel is 60 columns wide.
constexpr text::Width TEXT_WIDTH = 56;
// Ten blanks, as wide as each of the labels "Stated:", "Implicit:" and "TENSION" with its padding,
// so later items line up under the first. Change them together.
constexpr std::string_view UNDER_LABEL = "          ";
constexpr std::string_view WARNING = "⚠  ";

// Accepts what a model may write where a list is due: an array is taken item by item, a lone value
// becomes a list of one, and an empty or missing value gives no phrases.
std::vector<std::string> phrases_in(json::Field list) {
    if (list.value().is_array()) return lists::map(list.items(), json::plain);
    if (list.truthy()) return {list.plain_or()};
    return {};
}

OptionArgument read_option_argument(const Json& record) {
    const json::Field option(&record);
    return {.name = option["name"].text(),
            .stated_premises = phrases_in(option["stated_premises"]),
            .implicit_premises = phrases_in(option["implicit_premises"]),
            .flags = phrases_in(option["flags"])};
}

std::string option_line(const ArguedOption& option) {
    return fmt::format("  {}: {}", option.name, option.description.value_or("(no description)"));
}

std::string border(std::string_view left, std::string_view right) {
    return fmt::format("{}{}{}", left, text::repeat("─", TEXT_WIDTH + 2), right);
}

/// A text that fits keeps its blanks. No word is cut, even one that is wider than the panel.
std::string rows(std::string_view content) {
    // A label takes ten columns, so an item wider than 46 goes past the limit and is wrapped.
    // Joining its words anew leaves single blanks, which also shortens the padding after the
    // label.
    const auto lines = text::width(content) <= TEXT_WIDTH
                           ? std::vector{std::string(content)}
                           : text::wrap(text::join(text::words(content), " "), TEXT_WIDTH,
                                        {.break_long_words = false, .break_on_hyphens = false});
    return text::join(lines, "", [](std::string_view line) {
        return fmt::format("│ {} │\n", text::pad_right(line, TEXT_WIDTH));
    });
}

std::string list_rows(const std::vector<std::string>& items, std::string_view label,
                      std::string_view later_label = UNDER_LABEL) {
    std::string listed;
    for (const auto& item : items) {
        listed += rows(std::string(label) + item);
        // From the second item on the later label applies. Flags pass the warning sign as both
        // labels, so each flag shows it.
        label = later_label;
    }
    return listed;
}

}  // namespace

ArgumentStructure read_argument_structure(const Json& record) {
    ArgumentStructure structure;
    structure.options = lists::map(json::field(record, "options").items(), read_option_argument);
    structure.cross_tensions = phrases_in(json::field(record, "cross_tensions"));
    // The whole record is kept beside what was read from it, including keys that have no field
    // here.
    structure.as_written = record;
    return structure;
}

Result<ArgumentStructure> restructure_arguments(const std::vector<ArguedOption>& options,
                                                std::string_view raw_arguments,
                                                std::string_view correction) {
    const auto correction_block =
        fill_if_given(prompts::restructuring_correction, {{"correction", correction}});
    const auto prompt =
        fill(prompts::restructuring, {{"options", text::join(options, "\n", option_line)},
                                      {"arguments", raw_arguments},
                                      {"correction", correction_block}});
    const auto reply = call_llm(
        prompt, {.call_type = CallType::Socratic, .max_tokens = 800, .thinking = Thinking::None});
    // Checked before the reply is read, so that a failed call is reported under the provider's
    // name and not as a format error.
    if (reply.failed()) {
        return Failure{
            fmt::format("{} error during restructuring", inference::resolved_provider_label())};
    }
    const auto record = read_map(reply);
    // The key must be there, but its list may be empty; the result is then a structure without
    // options.
    if (!record || !record->contains("options")) return Failure{"Unexpected LLM output format"};
    return read_argument_structure(*record);
}

std::string format_restructure_display(const ArgumentStructure& structure) {
    const auto separator = border("├", "┤\n");
    auto panel = border("┌", "┐\n") + rows("ARGUMENT STRUCTURE");
    for (int position = 0; const auto& option : structure.options) {
        // Counts named options too, so an unnamed one in second place reads "Option 2".
        ++position;
        panel += separator + rows(option.name.value_or(fmt::format("Option {}", position)));
        panel += list_rows(option.stated_premises, "Stated:   ");
        panel += list_rows(option.implicit_premises, "Implicit: ");
        panel += list_rows(option.flags, WARNING, WARNING);
    }
    if (!structure.cross_tensions.empty()) {
        panel += separator + list_rows(structure.cross_tensions, "TENSION   ");
    }
    // The last border has no line break, unlike the rows above it, so the caller must add one if
    // more text follows.
    return panel + border("└", "┘");
}

}  // namespace velmora::engine::decision
