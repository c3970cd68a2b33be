/*
 * Fills prompt templates for a staged rights test and asks the model for plain text. One function
 * puts a proposed rule, its verdict and the harms found into a prompt for a narrative; the other
 * asks for a rule to try, with a hint when the last verdict was unfavourable. Both go through
 * ask_text, so a failed call comes back as an empty optional.
 */
#include "engine/decision/rights_demo.hpp"

#include <array>

#include "engine/decision/prompts.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/ratings.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::decision {
namespace {

struct Stakeholder {
    std::string_view tag;
    std::string_view name;
};

constexpr std::array<Stakeholder, 4> STAKEHOLDERS{{
    {"littlejohn", "Little John"},
    {"marian", "Maid Marian"},
    {"sheriff", "the Sheriff of Nottingham"},
    {"villagers", "the villages of Nottinghamshire"},
}};

// A tag outside the table is returned as it came, so an unknown agent still shows in the prompt.
// The view is then only good for as long as the caller's text.
std::string_view stakeholder_name(std::string_view tag) {
    const auto* known = lists::find(STAKEHOLDERS, tag, &Stakeholder::tag);
    return known ? known->name : tag;
}

std::string harms_in(const physics::ImpactList& impacts) {
    return text::or_else(list_harms(impacts), "no significant domain interference detected");
}

}  // namespace

std::optional<std::string> generate_rights_demo_narrative(std::string_view proposed_rule,
                                                          const physics::RightsResult& result,
                                                          const physics::ImpactList& impact_list) {
    const auto blocked = text::join(result.affected_agents, ", ", stakeholder_name);
    const auto prompt =
        fill(prompts::rights_demo_narrative, {{"rule", proposed_rule},
                                              {"impact", harms_in(impact_list)},
                                              {"verdict", result.verdict},
                                              {"exclusion", result.iis_found ? "True" : "False"},
                                              {"blocked", text::or_else(blocked, "none")}});
    return ask_text(prompt,
                    {.call_type = CallType::Counsel, .max_tokens = 350, .temperature = 0.3});
}

std::optional<std::string> suggest_rights_demo_rule(std::string_view previous_verdict) {
    // An empty verdict means that there was no earlier round, so it gets no hint, just like a rule
    // that coexists.
    const bool was_unfair =
        !previous_verdict.empty() && previous_verdict != to_word(physics::Verdict::Coexists);
    const auto hint =
        was_unfair ? fill(prompts::rights_demo_hint, {{"verdict", previous_verdict}}) : "";
    return ask_text(fill(prompts::rights_demo_rule, {{"hint", hint}}),
                    {.call_type = CallType::Counsel, .max_tokens = 150, .temperature = 0.5});
}

}  // namespace velmora::engine::decision
