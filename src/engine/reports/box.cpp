/*
 * Draws a bordered text box into one growing string: the constructor writes the top rule and
 * title, rows and sections append, and closing returns a copy with the bottom rule, leaving the
 * box itself open.
 */
#include "engine/reports/box.hpp"

#include <fmt/format.h>

namespace velmora::engine::reports {

Box::Box(text::Width width, std::string_view title) : width_(width) {
    text_ = rule("╔", "╗") + '\n';
    heading(title);
}

void Box::row(std::string_view content) {
    text_ += fmt::format("║{}║\n", text::pad_right(content, width_));
}

void Box::section(std::string_view title) {
    text_ += rule("╠", "╣") + '\n';
    heading(title);
}

std::string Box::closed() const {
    return text_ + rule("╚", "╝");
}

// The width counts the inside only; the two corners come on top.
std::string Box::rule(std::string_view left, std::string_view right) const {
    return fmt::format("{}{}{}", left, text::repeat("═", width_), right);
}

void Box::heading(std::string_view title) {
    row(text::centre(title, width_));
    text_ += rule("╠", "╣") + '\n';
}

}  // namespace velmora::engine::reports
