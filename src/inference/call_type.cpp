/*
 * Guesses the kind of work from phrases in the prompt, by trying a fixed table of rules from top
 * to bottom. The first rule that holds gives the type, and a prompt that matches none is Light.
 * The order of the table is therefore part of its meaning: a new rule can take prompts away from
 * those below it.
 */
#include "inference/call_type.hpp"

#include <algorithm>
#include <vector>

#include "support/text.hpp"

namespace velmora::inference {
namespace {

struct Rule {
    CallType type;
    // One of these is enough. They may be written in any case, since both sides are put in
    // capitals before the comparison.
    std::vector<std::string_view> any_of;
    /// Must be present as well.
    std::string_view along_with;
};

/// The first that holds decides.
const std::vector<Rule> RULES{
    {CallType::Light,
     {"TIER 1 BYPASS", "Velmora Substrate", "Answer questions directly and informatively",
      "session harvest", "Classify the person's input into exactly one category",
      "CATEGORIES:\n    - INTENT", "intent classifier", "Return EXACTLY JSON", "Zirade Dudaza"}},
    {CallType::Socratic,
     {"DIALECTICAL ANALYST", "MORAL OPENING", "MAXIM DISCOVERY", "STRIPPED MAXIM",
      "IS THIS YOUR MAXIM"}},
    {CallType::Socratic, {"MOVE A"}, "PHASE 2"},
    {CallType::Socratic, {"VERIFY"}, "PHASE 3"},
    {CallType::CiTest,
     {"MAXIM TO TEST:", "PRINCIPLE BEING TESTED:", "EPISTEMIC NORM TO TEST:",
      "LOGICAL CONTRADICTION:", "STRUCTURAL EROSION:", "EPISTEMIC SELF-DEFEAT:"}},
    {CallType::Transduction,
     {"STRUCTURAL ANALYST MAPPING", "SEVERITY OF IMPACT", "BASAL ENDS BELOW"}},
    {CallType::Socratic, {"SOCRATIC", "FORMAL MAXIM", "LATENT END", "DISTILLER"}},
    {CallType::Epistemic,
     {"EPISTEMIC EXPLORER", "RIGOROUS PHILOSOPHICAL INTERLOCUTOR", "BELIEF NORM", "WILL TO TRUTH"}},
    {CallType::Counsel,
     {"JURIDICAL LEDGER", "VOICE OF THE VELMORA", "UPAYA", "VELMORA SYNTHESIS", "METABOLIC BRIEF"}},
    {CallType::Scribe, {"ANCHOR_PILLAR", "LUMBER YARD"}},
    {CallType::ResearchSynthesis, {"RESEARCH SYNTHESIS:"}},
    {CallType::Mediation, {"MEDIATION SYNTHESIS:"}},
    {CallType::E2Seed, {"E2 SEED DISTILLATION", "E2 SEED REFINEMENT"}},
    {CallType::E2Operational, {"E2 OPERATIONAL EXTRACTION"}},
    {CallType::Report, {"MANIFOLD REPORT SYNTHESIS:"}},
};

}  // namespace

CallType classify_call_type(std::string_view prompt) {
    // The prompt is put in capitals once and kept in the lambda; std::cref below keeps any_of from
    // copying it.
    const auto holds = [capitals = text::upper(prompt)](std::string_view marker) {
        return text::contains(capitals, text::upper(marker));
    };
    for (const auto& rule : RULES) {
        // "Phase 3: verify it" gives Socratic, but "verify it" alone fails on the second phrase
        // and ends as Light.
        if (std::ranges::any_of(rule.any_of, std::cref(holds)) && holds(rule.along_with))
            return rule.type;
    }
    return CallType::Light;
}

}  // namespace velmora::inference
