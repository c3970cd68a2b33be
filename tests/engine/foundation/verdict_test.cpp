/*
 * These tests pin how scores become a verdict and how that verdict is drawn as a coloured box in
 * the terminal. The first test feeds score sets to verdict_for under both readings of a limit; the
 * others fill a VerdictBox and compare the text from format_velmora_hud. The expected strings fix
 * widths, rounding and escape codes, so a small change in layout shows up here.
 */
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/foundation/verdict_box.hpp"
#include "support/layout.hpp"

namespace velmora::engine {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(Verdict, AScoreOnALimitFallsAsTheCallerAsks) {
    using enum Verdict;
    // At exactly 0.07 or 0.55, Strict keeps the milder verdict and Inclusive takes the harsher
    // one. A strain of 1.51 or a delta of 0.51 vetoes whatever the ie score would allow. NaN
    // compares false with every number, so without its own check it would pass each limit and look
    // approved.
    const std::tuple<Scores, Verdict, Verdict> cases[] = {
        {{.ie = 0.018}, Approved, Approved},
        {{.ie = 0.07}, Approved, SoftFail},
        {{.ie = 0.55}, SoftFail, HardVeto},
        {{.ie = 0.018, .peak_strain = 1.51}, HardVeto, HardVeto},
        {{.ie = 0.53, .predictive_delta = 0.51}, HardVeto, HardVeto},
        {{.ie = std::nan("")}, Unknown, Unknown},
    };
    for (const auto& [scores, strict, inclusive] : cases) {
        EXPECT_EQ(verdict_for(scores, Limits::Strict), strict) << scores.ie;
        EXPECT_EQ(verdict_for(scores, Limits::Inclusive), inclusive) << scores.ie;
    }
}

TEST(VerdictBox, ShowsTheScoreThatDecided) {
    VerdictBox box{.ie_score = 0.1234, .delta = 0.05, .status = Verdict::SoftFail, .ks_delta = 1.5};
    // The score is printed with three decimals, and the bar has 20 cells: 0.1234 * 20 is 2.468,
    // which fills two.
    EXPECT_EQ(format_velmora_hud(box),
              "\n\x1b[93m┌" + text::repeat("─", 68) + "┐\n" +
                  "│ STATUS: SOFT_FAIL  | IE: 0.123 [██░░░░░░░░░░░░░░░░░░] | PRED: +0.0500    │\n" +
                  text::repeat("─", 69) + "┘\x1b[0m\n");

    // On this track the box reports ks_delta in place of ie_score. At 1.5 the bar stops at its 20
    // cells.
    box.track = Track::Organization;
    EXPECT_THAT(format_velmora_hud(box), HasSubstr("| KS delta: 1.5000 [████████████████████]  "));
}

TEST(VerdictBox, CutsALongStrainByCodePoints) {
    EXPECT_THAT(format_velmora_hud({.strain_info = text::repeat("δ", 58)}),
                HasSubstr("│ SENSORY: " + text::repeat("δ", 58) + " │\n"));
    // Each δ takes two bytes in UTF-8, so a byte count would cut far too early. The field holds 58
    // code points: 58 fit whole, while 59 become 55 plus three dots.
    EXPECT_THAT(format_velmora_hud({.strain_info = text::repeat("δ", 59)}),
                HasSubstr("│ SENSORY: " + text::repeat("δ", 55) + "... │\n"));
}

TEST(VerdictBox, OnlyAnApprovalIsGreen) {
    // The codes are bright green 92, yellow 93 and red 91. CRITICAL strain turns an approval
    // yellow but does not soften a veto.
    const std::tuple<Verdict, std::string, int> cases[] = {
        {Verdict::Approved, "", 92},         {Verdict::Coexists, "", 92},
        {Verdict::Approved, "CRITICAL", 93}, {Verdict::Asymmetric, "", 93},
        {Verdict::TransducerError, "", 93},  {Verdict::HardVeto, "CRITICAL", 91},
        {Verdict::RightsConflict, "", 91},   {Verdict::StructuralExclusion, "", 91},
    };
    for (const auto& [status, strain, colour] : cases) {
        EXPECT_THAT(format_velmora_hud({.status = status, .strain_info = strain}),
                    StartsWith(fmt::format("\n\x1b[{}m", colour)));
    }
}

}  // namespace
}  // namespace velmora::engine
