#pragma once

#include <string>
#include <string_view>

#include "support/layout.hpp"

namespace velmora::engine::reports {

/// Text in a double-ruled frame, which starts with its title. Nothing is cut: a row that is too
/// long pushes its right border out.
class Box {
public:
    /// `width` is the room between the borders.
    Box(text::Width width, std::string_view title);

    void row(std::string_view content);
    /// A centred title between two rules.
    void section(std::string_view title);

    /// With its bottom edge, and no line break after that.
    std::string closed() const;

private:
    std::string rule(std::string_view left, std::string_view right) const;
    void heading(std::string_view title);

    text::Width width_;
    std::string text_;
};

}  // namespace velmora::engine::reports
