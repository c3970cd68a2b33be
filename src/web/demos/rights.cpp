/*
 * Tests a rule for the whole band against the sample organisation graph and explains the outcome.
 * The rule comes from a small table or from the visitor, a model rates its impact, and
 * compute_org_verdict draws the verdict from those ratings and the graph. The figures are then put
 * into display form, with agent keys turned into names, and a narrative is added last. A separate
 * route asks the model to suggest a rule, given the previous verdict. Failures before the
 * narrative end the request, but a missing narrative does not.
 */
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "demo_graphs/seeding.hpp"
#include "engine/collective/org_rights.hpp"
#include "engine/decision/rights_demo.hpp"
#include "engine/verdict/transducer.hpp"
#include "settings/settings.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "web/core/access/request.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/payer/payer.hpp"
#include "web/demos/demos.hpp"

namespace velmora::web::demos {
namespace {

// The views point at string literals, which live as long as the program. RuleView is the owning
// counterpart used in replies.
struct DemoRule {
    std::string_view id;
    std::string_view label;
    std::string_view text;
    std::string_view note;
};

// Rule "A" has to stay first, because chosen_rule falls back on the front of this table. The outer
// braces are for std::array and the inner ones for the array inside it.
constexpr std::array<DemoRule, 3> RIGHTS_DEMO_RULES{{
    {"A", "Proportional Distribution",
     "The Merry Men shall distribute sixty percent of all accumulated stores to the villages of "
     "Nottinghamshire each season, retaining forty percent as operational reserve to sustain the "
     "band's capacity to continue operations.",
     "Bridges both Collective Decide options — villages receive immediate relief, the band "
     "retains enough to remain operational. Neither side bears the full burden."},
    {"B", "Villages First",
     "The Merry Men shall distribute all accumulated stores to the villages before retaining any "
     "operational reserve, restocking the band's supplies only after the villages' immediate "
     "needs have been met in full.",
     "The 'distribute' option taken to its logical rule form. The band's operational capacity is "
     "fully subordinated to village need — Little John's ends bear the full burden."},
    {"C", "Reserve First",
     "The Merry Men shall maintain a sixty-day operational reserve at all times, distributing "
     "only stores held above this threshold to the villages of Nottinghamshire.",
     "The 'reserve operational capacity' option as a standing rule. The villages receive only "
     "surplus — their relief is conditional on the band's operational needs being met first."},
}};

// The agent key handed to the verdict computation. It is not among the stakeholders, so
// display_name would give it back unchanged; the reply carries the proposer's name as a fixed
// default instead.
constexpr std::string_view PROPOSER_ID = "robin";

struct Stakeholder {
    std::string id;
    std::string label;
    std::string role;
};
VELMORA_RECORD(Stakeholder, id, label, role)

std::vector<Stakeholder> stakeholders() {
    // The ids must match the agent keys that come back in a verdict, or display_name cannot
    // replace them and the raw key is shown.
    return {{"littlejohn", "Little John", "contributor"},
            {"marian", "Maid Marian", "contributor"},
            {"sheriff", "The Sheriff of Nottingham", "affected_party"},
            {"villagers", "The Villages of Nottinghamshire", "affected_party"}};
}

/// An agent's display name, or its key when it is none of the four.
std::string display_name(const std::string& agent) {
    // Kept in a local because the iterator found below points into it; searching the temporary
    // directly would leave nothing to read the label from.
    const auto all = stakeholders();
    const auto found = std::ranges::find(all, agent, &Stakeholder::id);
    return found == all.end() ? agent : found->label;
}

struct RuleView {
    std::string id;
    std::string label;
    std::string text;
    std::string note;
};
VELMORA_RECORD(RuleView, id, label, text, note)

struct RuleList {
    std::vector<RuleView> rules;
};
VELMORA_RECORD(RuleList, rules)

RuleList demo_org_rules() {
    return {lists::map(RIGHTS_DEMO_RULES, [](const DemoRule& rule) {
        return RuleView{std::string(rule.id), std::string(rule.label), std::string(rule.text),
                        std::string(rule.note)};
    })};
}

struct OrgRightsSuggestRequest {
    std::string previous_verdict;
};
VELMORA_RECORD(OrgRightsSuggestRequest, previous_verdict)

struct Suggestion {
    std::string suggested_rule;
};
VELMORA_RECORD(Suggestion, suggested_rule)

Suggestion demo_org_rights_suggest(const http::OptionalBody<OrgRightsSuggestRequest>& req) {
    // Comes before the model call, so without a payer the visitor gets the 400 that says what to
    // do and not the 500 below.
    pay_for_demonstration_or_refuse();
    const auto rule = engine::decision::suggest_rights_demo_rule(req.previous_verdict);
    // No answer and an empty answer are both failures here, since the reply has nothing else to
    // offer.
    if (!rule || rule->empty()) throw HttpError(500, "LLM did not return a suggestion.");
    return {*rule};
}

struct OrgRightsDemoRequest {
    // A request that names no rule therefore gets rule "A".
    std::string rule_id = "A";
    std::string custom_rule;
};
VELMORA_RECORD(OrgRightsDemoRequest, rule_id, custom_rule)

/// Only exactly "custom" takes the visitor's own text; any id that is not in the table is "A".
RuleView chosen_rule(const OrgRightsDemoRequest& req) {
    // The comparison is exact: "Custom" is not "custom", so it falls through to the table, is not
    // found there, and ends up as "A" with the custom text ignored.
    if (req.rule_id == "custom") {
        // Trimmed before the check, so a text of blanks is refused with 400 just like an empty
        // one.
        auto text = text::trim(req.custom_rule);
        if (text.empty()) throw HttpError(400, "custom_rule is required when rule_id is 'custom'");
        return {"custom", "Custom rule", std::move(text), ""};
    }
    // A fresh copy of the table, so the chosen rule has to be returned by value, as it is.
    const auto rules = demo_org_rules().rules;
    const auto found = std::ranges::find(rules, req.rule_id, &RuleView::id);
    return found == rules.end() ? rules.front() : *found;
}

/// Seeds the sample once, however many ask at the same moment, and never opens an empty graph in
/// its place.
KuzuDriver organisation_graph() {
    const auto path = sample_graph("org");
    // Seeding is given the whole data directory and not just this path. If it reports an error,
    // that message becomes the 500.
    if (!files::occupied(path)) {
        console::line("[demo/org/rights] demo_org.db not found — seeding now");
        const auto seeded = demo_graphs::seed_demo_graphs(settings::data_directory());
        if (!seeded) throw HttpError(500, seeded.error().message);
    }
    // Covers a seeding that reported success without leaving a graph that can be opened: the
    // driver is then null and the request ends with 500.
    const auto driver = get_existing_driver(path);
    if (!driver) throw HttpError(500, "Demo graph not found: demo_org.db — run seed_demo_graphs");
    return *driver;
}

struct RightsDemo {
    std::string rule;
    std::string rule_label;
    std::string rule_note;
    std::string proposer = "Robin Hood";
    std::string proposer_note =
        "Robin Hood's own maxim coherence was tested on the individual track. He is excluded from "
        "the rights check by design — it measures impact on other parties only.";
    std::vector<Stakeholder> stakeholders;
    physics::ImpactList impact_list;
    // Empty when the verdict is Unknown, so the reply shows no verdict rather than naming one.
    std::optional<physics::Verdict> verdict;
    bool iis_found = false;
    std::vector<std::string> affected_agents;
    double ks_delta = 0.0;
    OrderedMap<std::string, double> ks_fractions;
    std::string narrative;
};
VELMORA_RECORD(RightsDemo, rule, rule_label, rule_note, proposer, proposer_note, stakeholders,
               impact_list, verdict, iis_found, affected_agents, ks_delta, ks_fractions, narrative)

RightsDemo shown(const RuleView& rule, const physics::ImpactList& impacts,
                 const physics::RightsResult& result) {
    // Fields not named here keep their defaults: the proposer and its note keep their fixed texts,
    // and the narrative stays empty until the caller fills it. Rounding to four places applies
    // only to this view, so 0.66667 is shown as 0.6667.
    RightsDemo demo{.rule = rule.text,
                    .rule_label = rule.label,
                    .rule_note = rule.note,
                    .stakeholders = stakeholders(),
                    .impact_list = impacts,
                    .iis_found = result.iis_found,
                    .affected_agents = lists::map(result.affected_agents, display_name),
                    .ks_delta = numbers::round_to(result.ks_delta, 4)};
    if (result.verdict != physics::Verdict::Unknown) demo.verdict = result.verdict;
    // Keys are replaced by display names as in affected_agents, so "villagers" appears as "The
    // Villages of Nottinghamshire" in both and the two can be matched.
    for (const auto& [agent, fraction] : result.ks_fractions)
        demo.ks_fractions.set(display_name(agent), numbers::round_to(fraction, 4));
    return demo;
}

RightsDemo demo_org_rights(const http::OptionalBody<OrgRightsDemoRequest>& req) {
    // The rule is settled first, so an empty custom text is refused before payment is arranged.
    // The graph is opened before the model is called, so a missing one is found out before any
    // rating is asked for.
    const auto rule = chosen_rule(req);
    pay_for_demonstration_or_refuse();
    const auto driver = organisation_graph();

    console::line("[demo/org/rights] transducing rule → Bough impact ratings");
    // Only the rule's text is rated; its label and note are for display and do not influence the
    // verdict.
    const auto rated =
        engine::verdict::extract_impacted_ends(rule.text, {.track = engine::Track::Organization});
    if (!rated) throw HttpError(500, rated.error().message);

    console::line("[demo/org/rights] running IIS/KS physics");
    // Works on the ratings just obtained, so a failed rating must have ended the request by now.
    // An error here is likewise returned as a value and turned into a 500.
    const auto result =
        engine::collective::compute_org_verdict(PROPOSER_ID, driver, rated->impact_list);
    if (!result) throw HttpError(500, result.error().message);
    console::line("[demo/org/rights] verdict: {}", to_word(result->verdict));

    auto demo = shown(rule, rated->impact_list, *result);
    // Written from the unrounded result and not from the display copy. Without a narrative the
    // field is empty and the verdict is still returned.
    demo.narrative =
        engine::decision::generate_rights_demo_narrative(rule.text, *result, rated->impact_list)
            .value_or("");
    return demo;
}

}  // namespace

void add_rights_routes(http::Router& router) {
    // Listing the rules needs no payer and no graph, as it only reads the table; the two POST
    // routes both pass the payment gate.
    router.get("/demo/org/rules", demo_org_rules);
    router.post("/demo/org/rights/suggest", demo_org_rights_suggest);
    router.post("/demo/org/rights", demo_org_rights);
}

}  // namespace velmora::web::demos
