#pragma once

#include <string_view>

#include "vantage/display.hpp"

namespace velmora::vantage {

/// A verdict word as a report shows it. A word without a label shows as itself, and is only viewed.
struct VerdictLabel {
    std::string_view text;
    Ink ink = Ink::Green;
};

/// For the stakeholder panel.
VerdictLabel right_label(std::string_view verdict);

/// For the registry, which has no labels for the verdicts of the rights test.
VerdictLabel registry_label(std::string_view verdict);

}  // namespace velmora::vantage
