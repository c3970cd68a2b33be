/*
 * Lays out a fixed-width text panel for one judged turn: status, score, recent score history,
 * limiting end, weighted impacts and a closing reflection. format_velmora_output assembles the
 * lines from a Judgment, which it leaves unchanged, and the helpers each turn a part of that
 * record into text. Only the history reads the graph, and only when a driver is passed. Only the
 * reflection may call a model, when the judgment brings no text of its own.
 */
#include "engine/verdict/manifold_hud.hpp"

#include <algorithm>
#include <cmath>

#include "engine/foundation/llm.hpp"
#include "engine/verdict/prompts.hpp"
#include "physics/ends.hpp"
#include "support/fill.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

using EndImpact = std::pair<std::string, double>;

constexpr text::Width PANEL_WIDTH = 75;
constexpr double STRESS_LIMIT = 0.45;
constexpr double LEAST_IMPACT_SHOWN = 0.01;

// Each bound belongs to the higher bar: 0.3 gives the middle one and 0.6 the full one.
std::string_view bar_for(double ie_score) {
    if (ie_score < 0.3) return "▁";
    return ie_score < 0.6 ? "▃" : "█";
}

// The query takes the ten newest pulses, so the rows are reversed to read from oldest to newest. A
// failed query, or a single pulse without a score, makes the whole line OFFLINE; that check has to
// come first, since the join dereferences each score. Both fixed texts are ten characters wide, as
// ten bars are.
std::string sparkline(const graph_store::KuzuDriver& driver) {
    auto scores = attempt([&] {
        return driver.query<std::optional<double>>("MATCH (p:MetabolicPulse) RETURN p.ie_score AS "
                                                   "ie ORDER BY p.timestamp_ms DESC LIMIT 10");
    });
    if (!scores || lists::contains(*scores, std::nullopt)) return "OFFLINE   ";
    if (scores->empty()) return "NO HISTORY";
    std::ranges::reverse(*scores);
    return text::join(*scores, "", [](const auto& score) { return bar_for(*score); });
}

// The verdict outranks the score: the limit only divides the verdicts that are left, Unknown
// included. A score of exactly 0.45 still reads HOMEOSTASIS.
std::string_view status_word(const Judgment& judgment) {
    if (judgment.decision == Verdict::HardVeto) return "CRITICAL COLLAPSE";
    if (judgment.decision == Verdict::SoftFail) return "STRUCTURAL DEFICIT";
    return judgment.ie_score > STRESS_LIMIT ? "TENSEGRITY STRESS" : "HOMEOSTASIS";
}

std::string_view grounding(const Judgment& judgment) {
    return judgment.is_orphan ? "UNGROUNDED (ORPHAN)" : "GROUNDED (HOLON)";
}

// The lowest signed impact, so the greatest harm, or the smallest gain when no end is harmed. An
// empty report must be caught first, because the result of min_element is dereferenced.
EndImpact limiting_end(const Judgment& judgment) {
    if (judgment.impact_report.empty()) return {"Stasis", 0.0};
    return *std::ranges::min_element(judgment.impact_report, {}, &EndImpact::second);
}

std::string field_vectors(const Judgment& judgment) {
    const auto influence = [&](const EndImpact& end) {
        return judgment.influence_report.get_or(end.first, 1.0);
    };
    // The sign is dropped so that harms and gains are ranked together: -0.50 at influence 2.0 has
    // force 1.00 and comes before 0.80 at influence 1.0.
    const auto force = [&](const EndImpact& end) { return std::abs(end.second * influence(end)); };
    // The cut looks at the impact alone, so an end at 0.01 or less is left out however great its
    // influence.
    const auto shown = lists::filter(judgment.impact_report.entries(), [](const EndImpact& end) {
        return std::abs(end.second) > LEAST_IMPACT_SHOWN;
    });
    if (shown.empty()) return "     FIELD AT EQUILIBRIUM";
    return text::join(lists::sorted(shown, force, std::greater{}), "\n", [&](const EndImpact& end) {
        const auto& [id, impact] = end;
        return fmt::format(" {}{} {} | Impact: {:6.2f} | Infl: {:5.2f}",
                           id.starts_with(physics::BOUGH_PREFIX) ? "[R]" : "[C]",
                           impact < 0.0 ? "!!" : "++", text::pad_right(id, 20), impact,
                           influence(end));
    });
}

std::string reflection(const Judgment& judgment) {
    if (!judgment.voice_response.empty()) return judgment.voice_response;
    const auto prompt =
        fill(prompts::hud_reflection, {{"intent", judgment.proposed_end},
                                       {"decision", judgment.decision},
                                       {"grounding", grounding(judgment)},
                                       {"ie_score", numbers::fixed(judgment.ie_score, 4)},
                                       {"limiting_end", limiting_end(judgment).first}});
    // Whatever follows "TASK:" in the answer is dropped. When no model answers, the reflection is
    // empty and the panel still appears.
    return text::trim(text::before(ask_text(prompt).value_or(""), "TASK:"));
}

}  // namespace

std::string format_velmora_output(const Judgment& judgment, const graph_store::KuzuDriver* driver) {
    const auto heavy_rule = text::repeat("=", PANEL_WIDTH);
    const auto light_rule = text::repeat("-", PANEL_WIDTH);
    const auto [end, friction] = limiting_end(judgment);
    const std::string lines[] = {
        "\n\n" + heavy_rule,
        fmt::format(" 16D HOLARCHIC MANIFOLD | {}", status_word(judgment)),
        heavy_rule,
        fmt::format(" IE SCORE: {:.4f}  |  STATUS: {}", judgment.ie_score, judgment.decision),
        fmt::format(" HISTORY:  [{}]  (Last 10 Pulses)",
                    text::pad_right(driver ? sparkline(*driver) : "", 10)),
        fmt::format(" GROUNDING: {}", grounding(judgment)),
        fmt::format(" LIMITING END: {} ({:.4f})", end, friction),
        light_rule,
        " FIELD VECTORS (Impact x Influence):",
        field_vectors(judgment),
        light_rule,
        judgment.is_orphan ? " NOTE: GAP DETECTED: Orphan intent."
                           : " NOTE: RESONANT: Intent is holarchically grounded.",
        heavy_rule,
        "\nSocratic Partner > " + reflection(judgment),
    };
    return text::join(lines, "\n");
}

}  // namespace velmora::engine::verdict
