/*
 * Judges one option for an organisation and, inside a deliberation context, leaves a record of the
 * outcome. A model rates the option Bough by Bough, `compute_org_verdict` turns those ratings into
 * a rights result, and both are merged into one assessment. Either step can end the call with its
 * error, which is why both come before the reveal and the write. The record is keyed by context
 * and option name, so assessing the same option again updates its point and does not add a second
 * one.
 */
#include "engine/collective/org_assessment.hpp"

#include "engine/assessment/scoring.hpp"
#include "engine/collective/deliberation.hpp"
#include "engine/collective/org_rights.hpp"
#include "engine/collective/prompts.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "graph_store/upsert.hpp"
#include "physics/ends.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/ids.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::collective {
namespace {

using graph_store::KuzuDriver;

// The array test comes first, so a reply without a list of impacts is told apart from a list that
// has nothing in it.
bool is_readable(const Json& impacts) {
    return impacts.is_array() && assessment::are_legible(json::Field(&impacts).items(),
                                                         assessment::NoSeverity::IsIllegible);
}

// The option's name serves as its key within the context. A point without a `formal_maxim` is
// compared as an empty string.
std::optional<std::string> find_recorded(const KuzuDriver& driver, const OrgOption& option) {
    return driver.query_one<std::string>(
        "MATCH (:DeliberationContext {id: $cid})-[:CONSIDERS]->(mp:ManifoldPoint) "
        "WHERE coalesce(mp.formal_maxim, '') = $txt RETURN mp.id",
        {{"cid", option.context_id}, {"txt", option.option_name}});
}

// The verdict is held twice, on the point and on its CONSIDERS edge. One statement sets both, so
// they cannot drift apart here.
void update_recorded(const KuzuDriver& driver, const OrgOption& option, std::string_view point_id,
                     OptionStanding standing) {
    driver.execute(
        "MATCH (:DeliberationContext {id: $cid})-[c:CONSIDERS]->(mp:ManifoldPoint {id: $mid}) "
        "SET mp.verdict = $v, c.verdict = $v",
        {{"cid", option.context_id}, {"mid", point_id}, {"v", standing}});
}

bool add_record(const KuzuDriver& driver, const OrgOption& option, OptionStanding standing) {
    // Checked before the CREATE, so an unknown context does not leave behind a point that nothing
    // considers.
    if (!graph_store::node_exists(driver, {"DeliberationContext", option.context_id})) return false;
    const auto id = random_id("MP_ORG_", 12);
    driver.execute("CREATE (:ManifoldPoint {id: $id, formal_maxim: $txt, verdict: $v, "
                   "is_ratified: false, deliberation_context_id: $cid, timestamp_ms: $ts})",
                   {{"id", id},
                    {"txt", option.option_name},
                    {"v", standing},
                    {"cid", option.context_id},
                    {"ts", clock::now_ms()}});
    // The edge needs the id of the point, so it is written second. `record_in_context` runs both
    // writes in one transaction.
    return link_option_to_context(driver, option.context_id, id, to_word(standing));
}

void record_in_context(const KuzuDriver& driver, const OrgOption& option, OptionStanding standing) {
    // Held from the lookup to the write. Otherwise two assessments of the same new option could
    // both find nothing and each create a point.
    const auto lock = driver.lock();
    if (const auto point_id = find_recorded(driver, option)) {
        update_recorded(driver, option, *point_id, standing);
        console::line("[ORG ASSESS]: Option '{}' updated to {} in context {}", option.option_name,
                      standing, option.context_id);
    } else if (driver.transaction([&] { return add_record(driver, option, standing); })) {
        console::line("[ORG ASSESS]: Option '{}' cached as {} in context {}", option.option_name,
                      standing, option.context_id);
    } else {
        // Reached when `add_record` gives false. The notice goes to the console only, and the
        // caller still gets its assessment.
        console::line("[ORG ASSESS]: {}", no_such_context(option.context_id).message);
    }
}

}  // namespace

Result<physics::ImpactList> rate_org_bough_impact(std::string_view option_name,
                                                  std::string_view option_desc) {
    // An empty description is replaced by a phrase, so that the model is told that there is none.
    const auto description = text::or_else(option_desc, "(no additional description provided)");
    const auto prompt = fill(prompts::org_bough_impact,
                             {
                                 {"option_name", text::straighten_apostrophes(option_name)},
                                 {"option_desc", text::straighten_apostrophes(description)},
                                 {"bough_ids", bough_id_list()},
                             });
    const auto reply = call_llm(prompt, {.call_type = CallType::Light, .max_tokens = 600});
    if (reply.failed()) return Failure{reply.failure()->message};

    // A reply that cannot be parsed becomes a default `Json`, so it ends in the same readability
    // failure as a reply without `impacts`.
    const Json answer = safe_atomic_parse(reply).value_or(Json());
    const Json& impacts = json::field(answer, "impacts").value();
    if (!is_readable(impacts)) return Failure{"the model's rating of the option could not be read"};
    // Ratings whose id is not a Bough are dropped, so the rights test sees Bough ratings alone.
    return lists::filter(physics::read_impact_list(impacts),
                         [](const auto& rating) { return physics::is_bough(rating.id); });
}

Result<AssessedOrgOption> assess_org_option_impact(const KuzuDriver& driver,
                                                   const OrgOption& option) {
    const auto impacts = rate_org_bough_impact(option.option_name, option.option_desc);
    if (!impacts) return impacts.error();
    const auto rights = compute_org_verdict(option.proposer_id, driver, *impacts);
    if (!rights) return rights.error();

    AssessedOrgOption assessed{
        .name = option.option_name,
        .verdict = rights->verdict,
        .iis_found = rights->iis_found,
        .affected_agents = rights->affected_agents,
        .ks_delta = rights->ks_delta,
        .ks_fractions = rights->ks_fractions,
        .impact_list = *impacts,
        .coverage_flags = rights->coverage_flags,
    };
    // Outside a context the work ends here, with `revealed` still false and nothing written.
    if (option.context_id.empty()) return assessed;

    assessed.revealed = reveal_deliberation_context(driver, option.context_id);
    // Edits are looked up only by the call that fired the reveal. Later assessments in the same
    // context leave the list at its default.
    if (assessed.revealed) assessed.recent_edits = flag_recent_edits(driver, option.context_id);
    // The standing depends on `iis_found` alone. An option with `ks_delta` 0.4 that shuts nobody
    // out is recorded as permitted, however far it lies from the ideal.
    record_in_context(driver, option,
                      assessed.iis_found ? OptionStanding::Vetoed : OptionStanding::Permitted);
    return assessed;
}

}  // namespace velmora::engine::collective
