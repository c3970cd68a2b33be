/*
 * Formats optional texts and lists into prompt pieces, with framed as the base on which paragraph
 * and section rest.
 */
#include "engine/phases/prompt_blocks.hpp"

#include <fmt/format.h>

#include "support/text.hpp"

namespace velmora::engine::phases {

// Empty content drops the frame as well, so no lone heading or blank lines are left in a prompt.
std::string framed(std::string_view before, std::string_view content, std::string_view after) {
    return content.empty() ? "" : fmt::format("{}{}{}", before, content, after);
}

std::string paragraph(std::string_view content) {
    return framed("", content, "\n\n");
}

std::string section(std::string_view heading, std::string_view content) {
    return framed(fmt::format("{}\n", heading), content, "\n\n");
}

std::string bulleted(const Texts& items, std::string_view bullet) {
    return text::join(items, "\n",
                      [&](const auto& item) { return fmt::format("{}{}", bullet, item); });
}

std::string numbered(const Texts& items) {
    // Counts along as join visits the items, so numbering starts at 1.
    int number = 0;
    return text::join(items, "\n",
                      [&](const auto& item) { return fmt::format("  {}. {}", ++number, item); });
}

}  // namespace velmora::engine::phases
