/*
 * Writes lines, banners and rules to a stream or a terminal, and works out the bars and heat
 * colours shown there. Both constructors reduce their target to one write function, so the rest
 * need not know which it is. Colour is switched in `code` alone, which yields nothing when it is
 * off.
 */
#include "vantage/display.hpp"

#include <algorithm>
#include <array>
#include <ostream>

#include "support/ansi.hpp"
#include "support/layout.hpp"
#include "support/numbers.hpp"

namespace velmora::vantage {
namespace {

/// In the order of `Ink`.
constexpr std::array CODES{ansi::RESET, ansi::BOLD,   ansi::DIM, ansi::RED,
                           ansi::GREEN, ansi::YELLOW, ansi::CYAN};

/// Stored weights can hold anything, and a bar must still fit in memory.
constexpr double LARGEST_SHARE = 100.0;

}  // namespace

// Keeps a reference, so the stream must outlive the display.
Display::Display(std::ostream& stream, Colour colour)
    : write_([&stream](std::string_view text) { stream << text; }), colour_(colour) {}

Display::Display(Terminal& terminal, Colour colour)
    : write_([&terminal](std::string_view text) { terminal.write(text); }), colour_(colour) {}

void Display::line(std::string_view text) {
    write_(fmt::format("{}\n", text));
}

void Display::banner(std::string_view title, Rule rule, Ink ink) {
    line("\n{}{}", code(ink), draw(rule));
    // The ink is sent again because styled text can end in a reset, as `paint` does, and the lower
    // rule needs it.
    line("  {}{}", bold(title), code(ink));
    line("{}{}", draw(rule), code(Ink::Plain));
}

void Display::close(Rule rule) {
    line("{}\n", paint(Ink::Cyan, draw(rule)));
}

std::string_view Display::code(Ink ink) const {
    return colour_ == Colour::On ? CODES.at(static_cast<std::size_t>(ink)) : "";
}

std::string Display::paint(Ink ink, std::string_view text) const {
    return fmt::format("{}{}{}", code(ink), text, code(Ink::Plain));
}

std::string draw(Rule rule) {
    return text::repeat(rule.glyph, rule.width);
}

// A share of 0.25 over 8 cells gives 2 full and 6 light ones.
std::string bar(double share, int cells) {
    const auto filled =
        numbers::round_to_integer(std::clamp(share, -LARGEST_SHARE, LARGEST_SHARE) * cells);
    return text::repeat("█", filled) + text::repeat("░", cells - filled);
}

// The floor prevents division by zero when every value is zero.
double share_of(double value, double largest) {
    return value / std::max(largest, 0.001);
}

// Both limits are exclusive: a value equal to `red_above` is not red.
Ink Heat::ink(double value) const {
    if (value > red_above) return Ink::Red;
    return value > yellow_above ? Ink::Yellow : calm;
}

}  // namespace velmora::vantage
