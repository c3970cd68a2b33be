#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "support/terminal.hpp"

namespace velmora::vantage {

enum class Colour { Off, On };

enum class Ink { Plain, Bold, Dim, Red, Green, Yellow, Cyan };

/// A horizontal line across a panel.
struct Rule {
    std::string_view glyph;
    int width;
};

/// Where a report is shown. It borrows its stream or terminal, and is for one thread at a time.
class Display {
public:
    Display(std::ostream& stream, Colour colour);
    explicit Display(Terminal& terminal, Colour colour = Colour::On);

    void line(std::string_view text = "");

    template <class First, class... Rest>
    void line(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
        line(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...));
    }

    /// An empty line, then the title between two rules.
    void banner(std::string_view title, Rule rule, Ink ink = Ink::Cyan);
    /// The rule that ends a panel, then an empty line.
    void close(Rule rule);

    /// The sequence that switches to `ink`; empty with colour off.
    std::string_view code(Ink ink) const;
    std::string paint(Ink ink, std::string_view text) const;
    std::string bold(std::string_view text) const { return paint(Ink::Bold, text); }

private:
    std::function<void(std::string_view)> write_;
    Colour colour_;
};

std::string draw(Rule rule);

/// A share of `cells` filled, halves going to the even count. A negative share fills none.
std::string bar(double share, int cells);

/// `value` as a share of the largest beside it, which may be zero.
double share_of(double value, double largest);

/// Red above the one threshold, yellow above the other, and otherwise `calm`.
struct Heat {
    double red_above;
    double yellow_above;
    Ink calm = Ink::Plain;

    Ink ink(double value) const;
};

}  // namespace velmora::vantage
