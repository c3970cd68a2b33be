/*
 * Turns a VerdictBox into one string of terminal text: a colour code, the box with its status line
 * and optional strain line, and a reset that keeps the colour from running on into later output.
 * The box itself is read and not changed.
 */
#include "engine/foundation/verdict_box.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "support/ansi.hpp"
#include "support/fit.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine {
namespace {

constexpr text::Width BAR_CELLS = 20;
constexpr text::Width STRAIN_COLUMNS = 58;

std::string_view colour_of(const VerdictBox& box) {
    if (is_refusal(box.status)) return ansi::RED;
    // A critical strain takes the green away from an approval: it turns yellow, as does a status
    // that is neither refusal nor approval.
    return is_approval(box.status) && !text::contains(box.strain_info, "CRITICAL") ? ansi::GREEN
                                                                                   : ansi::YELLOW;
}

std::string bar(double score) {
    // A negative or NaN score fails the comparison and becomes 0, and 1.2 becomes 1, which keeps
    // `filled` between 0 and BAR_CELLS. A score of 0.37 gives 7.4, cut to 7 filled and 13 empty
    // cells.
    const double share = score > 0.0 ? std::min(score, 1.0) : 0.0;
    const auto filled = static_cast<text::Width>(share * BAR_CELLS);
    return text::repeat("█", filled) + text::repeat("░", BAR_CELLS - filled);
}

std::string status_line(const VerdictBox& box) {
    // An organisational verdict without a KS delta falls through to the IE line.
    if (box.track == Track::Organization && box.ks_delta) {
        return fmt::format("│ STATUS: {:<10} | KS delta: {:.4f} [{}]             │\n", box.status,
                           *box.ks_delta, bar(*box.ks_delta));
    }
    return fmt::format("│ STATUS: {:<10} | IE: {:.3f} [{}] | PRED: {:+.4f}    │\n", box.status,
                       box.ie_score, bar(box.ie_score), box.delta);
}

std::string sensory_line(const std::string& strain) {
    if (strain.empty()) return "";
    const auto shown = text::abridge(strain, STRAIN_COLUMNS);
    return fmt::format("│ SENSORY: {} │\n", text::pad_right(shown, STRAIN_COLUMNS));
}

}  // namespace

std::string format_velmora_hud(const VerdictBox& box) {
    return fmt::format("\n{}┌{}┐\n{}{}{}┘{}\n", colour_of(box), text::repeat("─", 68),
                       status_line(box), sensory_line(box.strain_info), text::repeat("─", 69),
                       ansi::RESET);
}

}  // namespace velmora::engine
