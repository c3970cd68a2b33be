/*
 * Prints a panel on a tested maxim and reduces it to one score. Conflicts are first averaged per
 * contributor, and those figures feed both the weighted IE and the heat map; when a KS distance is
 * present, it and the retained fractions take their place. The score is written to the graph only
 * after the panel has closed, so a failed write cannot hold back the display.
 */
#include "vantage/perspective.hpp"

#include <tuple>

#include "support/attempt_aloud.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "vantage/reporting.hpp"
#include "vantage/verdict_labels.hpp"

namespace velmora::vantage {
namespace {

constexpr Rule RULE{"─", 54};
constexpr int BAR_WIDTH = 10;
constexpr Heat COLLISION_HEAT{.red_above = 0.6, .yellow_above = 0.3};
// Compared with the mean before rounding; a mean of exactly this size is left out too.
constexpr double NEGLIGIBLE_COLLISION = 0.001;
// The two weights add up to 1, which keeps the blend on the scale of its two inputs.
constexpr double VIRTUE_WEIGHT = 0.6;
constexpr double JURIDICAL_WEIGHT = 0.4;

constexpr auto SCORE = &ContributorScores::value_type::second;

void show_row(Display& display, std::string_view tag, Ink ink, double share,
              std::string_view figure) {
    display.line("    {}  {}  {}", text::pad_right(text::replace(tag, "_", " "), 22),
                 display.paint(ink, bar(share, BAR_WIDTH)), figure);
}

Ink freedom_ink(double retained) {
    if (retained >= 0.7) return Ink::Green;
    return retained >= 0.4 ? Ink::Yellow : Ink::Red;
}

double show_freedom(Display& display, double ks_delta, const ContributorScores& fractions) {
    display.line("  KS distance (δ): {}", display.bold(numbers::fixed(ks_delta, 4)));
    if (!fractions.empty()) display.line("\n  Freedom retained per agent:");
    for (const auto& [agent, fraction] : lists::sorted(fractions.entries(), SCORE)) {
        // The bar, the colour and the percentage all use the clamped value: 1.3 shows as full, and
        // -0.2 as zero. NaN fails the comparison and also shows as zero.
        const auto retained = fraction > 0.0 ? std::min(fraction, 1.0) : 0.0;
        show_row(display, agent, freedom_ink(retained), retained, numbers::percent(retained, 1));
    }
    return numbers::round_to(ks_delta, 4);
}

void show_collisions(Display& display, const ContributorScores& breakdown) {
    if (breakdown.empty()) return display.line("\n  No stakeholder conflicts detected.");
    display.line("\n  Stakeholder collision heat map:");
    // The first entry is taken as the maximum, so the breakdown has to arrive highest first. The
    // bars are scaled to it, and contributors who tie with it all get the mark.
    const auto highest = breakdown.begin()->second;
    for (const auto& [contributor, score] : breakdown) {
        show_row(display, contributor, COLLISION_HEAT.ink(score), share_of(score, highest),
                 numbers::fixed(score, 4) + (score == highest ? "  ← highest tension" : ""));
    }
}

double show_incoherence(Display& display, double virtue_ie, const ContributorScores& breakdown) {
    // The mean covers only the contributors left in the breakdown, so negligible collisions do not
    // dilute it. The check for an empty breakdown avoids a division by zero.
    const auto juridical_ie =
        breakdown.empty() ? 0.0 : lists::sum(breakdown, SCORE) / breakdown.size();
    // With a virtue IE of 0.5 and collisions of 0.8 and 0.4, the juridical IE is 0.6 and the
    // result 0.3 + 0.24 = 0.54.
    const auto perspectival_ie =
        numbers::round_to(VIRTUE_WEIGHT * virtue_ie + JURIDICAL_WEIGHT * juridical_ie, 4);
    display.line("  Virtue IE:       {:.4f}  (internal consistency)", virtue_ie);
    display.line("  Juridical IE:    {:.4f}  (stakeholder collision)", juridical_ie);
    display.line("  Perspectival IE: {}", display.bold(numbers::fixed(perspectival_ie, 4)));
    show_collisions(display, breakdown);
    return perspectival_ie;
}

Status stamp_manifoldpoint(const graph_store::KuzuDriver& driver, const std::string& contributor,
                           double perspectival_ie) {
    // A graph without a ManifoldPoint matches no row, so nothing is set and no error arises from
    // that.
    constexpr auto STAMP = R"(
        MATCH (p:ManifoldPoint)
        WITH p ORDER BY p.timestamp_ms DESC LIMIT 1
        SET p.contributor = $contributor, p.perspectival_ie = $score,
            p.perspectival_breakdown = $breakdown)";
    return attempt_aloud("[PERSPECTIVE]: Could not stamp ManifoldPoint: ", [&] {
        driver.execute(
            STAMP, {{"contributor", contributor}, {"score", perspectival_ie}, {"breakdown", "{}"}});
    });
}

}  // namespace

ContributorScores get_perspectival_breakdown(const std::vector<StakeholderConflict>& conflicts) {
    OrderedMap<std::string, std::vector<double>> scores;
    for (const auto& conflict : conflicts) scores[conflict.contributor].push_back(conflict.score);

    ContributorScores collisions;
    for (const auto& [contributor, own] : scores) {
        // Scores of -0.5 and -0.3 give 0.4. A positive score offsets a negative one: -0.2 and 0.2
        // give 0, and the contributor is dropped.
        const auto collision = -lists::sum(own) / own.size();
        if (collision > NEGLIGIBLE_COLLISION) {
            collisions.set(contributor, numbers::round_to(collision, 4));
        }
    }
    return highest_first(collisions);
}

double display_perspectival_heat_map(Display& display, const Perspective& perspective) {
    const auto label = right_label(to_word(perspective.verdict));
    display.banner("PERSPECTIVAL ANALYSIS — DOCTRINE OF RIGHT", RULE);
    display.line("  Proposer:  {}", display.bold(perspective.contributor));
    display.line("  Verdict:   {}", display.paint(label.ink, label.text));
    // Presence decides, not size: a KS distance of 0.0 still selects the freedom figures.
    const auto score = perspective.ks_delta
                           ? show_freedom(display, *perspective.ks_delta, perspective.ks_fractions)
                           : show_incoherence(display, perspective.global_ie,
                                              get_perspectival_breakdown(perspective.conflicts));
    display.close(RULE);
    return score;
}

double post_verdict_analysis(const graph_store::KuzuDriver& driver, Display& display,
                             const Perspective& perspective) {
    const auto score = display_perspectival_heat_map(display, perspective);
    std::ignore = stamp_manifoldpoint(driver, perspective.contributor, score);
    return score;
}

}  // namespace velmora::vantage
