/*
 * Gathers what later stages need: the system's IE and its rise, the facts named in the message,
 * and external evidence for a factual claim. Each handler leaves its result on the Turn and
 * returns Continue even when it has nothing to add, so later stages must expect unset fields. The
 * search takes the turn's baseline IE as an option, so strain has to be measured before a claim is
 * verified.
 */
#include "engine/cli/stages/deep_path.hpp"

#include "engine/cli/search_step.hpp"
#include "engine/cli/speech.hpp"
#include "engine/manifold/standing.hpp"
#include "search/presentation.hpp"
#include "support/json.hpp"
#include "support/lists.hpp"

namespace velmora::engine::cli {
namespace {

using phases::UtteranceType;

constexpr double CRITICAL_IE = 0.6;
constexpr double CRITICAL_RISE = 0.1;
constexpr std::size_t IE_HISTORY_LENGTH = 20;

void store_facts(phases::StoredFacts& stored, const phases::GateFacts& facts) {
    // Entities accumulate without duplicates, because extraction can run on several turns before
    // facts_stored is set. Constraints and category are replaced by the latest reading.
    auto entities = stored.entities.value_or(phases::Texts{});
    lists::append(entities, facts.entities);
    stored.entities = lists::unique(entities);
    stored.constraints = facts.constraints;
    stored.human_category = facts.human_category;
}

std::string extraction_panel(const phases::GateFacts& facts) {
    return fmt::format("\n{0}\n  [ENTITY EXTRACTION]\n{0}\n"
                       "  Entities: {1}\n  Category: {2}\n  Constraints: {3}\n{0}\n",
                       rule("=", 70), json::literal(facts.entities), facts.human_category,
                       json::literal(facts.constraints));
}

}  // namespace

std::string burden_text(const std::optional<BurdenReport>& report) {
    if (!report) return "STABLE";
    auto text = fmt::format("SYSTEM_STRAIN: {}", report->critical ? "CRITICAL" : "STABLE");
    if (const auto& figures = report->ie_and_rise) {
        // A critical report with IE 0.45 and rise 0.12 ends as "SYSTEM_STRAIN: CRITICAL | IE:
        // 0.450 | dHIST: +0.1200".
        text += fmt::format(" | IE: {:.3f} | dHIST: {:+.4f}", figures->first, figures->second);
    }
    return text;
}

Flow measure_strain(Session& session, Turn& turn) {
    auto& history = session.ie_history;
    turn.baseline_ie = manifold::calculate_system_ie(session.driver).value();
    // Taken before the new value is pushed; afterwards back() would be that value and the rise
    // would be zero. The first measurement has nothing to compare with and counts as no rise.
    const double rise = history.empty() ? 0.0 : turn.baseline_ie - history.back();
    history.push_back(turn.baseline_ie);
    history = lists::last(history, IE_HISTORY_LENGTH);

    // Either limit is enough, and both are strict: going from 0.30 to 0.42 is critical through its
    // rise of 0.12, while a steady 0.60 is not.
    auto& burden = turn.burden.emplace(
        BurdenReport{.critical = turn.baseline_ie > CRITICAL_IE || rise > CRITICAL_RISE});
    // Organization turns carry no figures, so burden_text gives them the state word alone.
    if (!session.is_organization()) burden.ie_and_rise.emplace(turn.baseline_ie, rise);
    if (burden.critical) session.terminal.print("  [!] SENSORY ALERT: {}", burden_text(burden));
    return Flow::Continue;
}

Flow extract_entities(Session& session, Turn& turn) {
    auto& stored = session.dialogue.stored_data;
    const auto type = turn.classification.classification;
    const bool has_facts = is_moral_turn(session, turn) || type == UtteranceType::Structural ||
                           type == UtteranceType::ProjectInitiation;
    if (!has_facts || stored.facts_stored.value_or(false)) return Flow::Continue;

    turn.gate_analysis = phases::extract_phase_1_facts(turn.full_context, turn.user_input);
    store_facts(stored, *turn.gate_analysis);
    session.terminal.print(extraction_panel(*turn.gate_analysis));
    return Flow::Continue;
}

Flow verify_factual_claim(Session& session, Turn& turn) {
    if (!turn.classification.requires_search()) return Flow::Continue;
    session.terminal.print("\n[EPISTEMIC VERIFICATION]: Initiating external search...");
    const auto found =
        run_search(session.terminal, {.query = turn.user_input,
                                      .options = {.ie_score = turn.baseline_ie},
                                      .unavailable = "[SEARCH]: Client unavailable"});
    if (!found) return Flow::Continue;
    // Leaves search_results unset, which the closing stage reads as having no evidence to answer
    // from.
    if (found->failed()) {
        session.terminal.print("[FALLBACK]: Proceeding without external verification");
        return Flow::Continue;
    }
    turn.search_results = found;
    session.context_buffer.push_back("[EXTERNAL VERIFICATION]\n" + search::format_for_llm(*found));
    session.terminal.print(search::format_verdict_display(*found));
    return Flow::Continue;
}

}  // namespace velmora::engine::cli
