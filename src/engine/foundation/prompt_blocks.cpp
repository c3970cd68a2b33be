/*
 * Composes the optional parts of a prompt so that a part without content leaves no stray heading
 * or line break behind. Sections and paragraphs go through `framed`, which drops the whole frame
 * with the content; `fill_if_given` applies the same rule to a pattern.
 */
#include "engine/foundation/prompt_blocks.hpp"

#include <fmt/format.h>

#include "support/text.hpp"

namespace velmora::engine {

std::string fill_if_given(std::string_view pattern, std::initializer_list<Filling> fillings) {
    // Only the first filling decides, and the size is tested first because an empty list has no
    // first element to read.
    const bool given = fillings.size() > 0 && !fillings.begin()->text.empty();
    return given ? fill(pattern, fillings) : "";
}

std::string framed(std::string_view before, std::string_view content, std::string_view after) {
    return content.empty() ? "" : fmt::format("{}{}{}", before, content, after);
}

std::string prompt_section(std::string_view heading, std::string_view content) {
    // Nothing separates heading from content, so the heading must bring its own colon or line
    // break.
    return framed(fmt::format("\n{}", heading), content, "\n");
}

std::string paragraph(std::string_view content) {
    return framed("", content, "\n\n");
}

std::string headed_paragraph(std::string_view heading, std::string_view content) {
    return framed(fmt::format("{}\n", heading), content, "\n\n");
}

std::string bulleted(const std::vector<std::string>& items, std::string_view bullet) {
    return text::join(items, "\n",
                      [&](const auto& item) { return fmt::format("{}{}", bullet, item); });
}

}  // namespace velmora::engine
