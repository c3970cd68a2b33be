/*
 * Writes a project's assessments, ratified decisions and contestations as records, and reads the
 * assessments' ratings back. Ratings are stored as JSON text, which both loaders decode through
 * `read_ratings`. A contestation is saved first and has its rights verdict set later by a query on
 * project and option, so the property names in the queries must stay those used when saving.
 */
#include "project_store/decisions.hpp"

#include <cmath>

#include "project_store/schema.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"

namespace velmora::project_store {
namespace {

physics::ImpactList read_ratings(std::string_view ratings_json) {
    const auto ratings = json::parse(ratings_json);
    if (ratings) return physics::read_impact_list(*ratings);
    // A record whose text cannot be parsed counts as having no ratings, so one bad record does not
    // stop the others from loading.
    console::log_warning("An assessment's stored ratings are unreadable: " +
                         ratings.error().message);
    return {};
}

}  // namespace

void save_assessment(const ProjectDriver& store, std::string_view project_id,
                     const Assessment& assessment) {
    // Checked before anything is written, so a NaN or infinite score leaves no record behind.
    if (!std::isfinite(assessment.ie_score)) {
        throw database::Error("An assessment's score must be a finite number.");
    }
    add_record(store, ASSESSMENT, project_id,
               {{"participant_name", assessment.participant_name},
                {"option_name", assessment.option_name},
                {"ratings_json", json::dump(json::encode(assessment.ratings))},
                {"ie_score", assessment.ie_score},
                {"verdict", assessment.verdict},
                {"assessed_at", now()}});
}

OrderedMap<std::string, physics::ImpactList> load_option_assessments(const ProjectDriver& store,
                                                                     std::string_view project_id,
                                                                     std::string_view option_name) {
    // The ascending order matters: when a participant has assessed the option twice, the newer row
    // is set last under that name. `assessed_at` must therefore be stored in a form that sorts by
    // time.
    const auto rows = store.query<std::pair<std::string, std::string>>(
        "MATCH (a:ZeqAssessment) WHERE a.project_id = $pid AND a.option_name = $opt_name "
        "RETURN a.participant_name, a.ratings_json ORDER BY a.assessed_at",
        {{"pid", project_id}, {"opt_name", option_name}});
    OrderedMap<std::string, physics::ImpactList> latest;
    for (const auto& [name, ratings_json] : rows) latest.set(name, read_ratings(ratings_json));
    return latest;
}

physics::ImpactList load_all_ratings(const ProjectDriver& store, std::string_view project_id) {
    // Takes in every option and every repeated assessment, so a participant who assessed one
    // option twice contributes both lists, unlike in `load_option_assessments`. The query asks for
    // no order, so callers cannot rely on one.
    const auto rows = store.query<std::string>(
        "MATCH (a:ZeqAssessment) WHERE a.project_id = $pid RETURN a.ratings_json",
        {{"pid", project_id}});
    physics::ImpactList all;
    for (const auto& ratings_json : rows) lists::append(all, read_ratings(ratings_json));
    return all;
}

std::string save_ratified_decision(const ProjectDriver& store, std::string_view project_id,
                                   std::string_view option_name, std::string_view rationale) {
    return add_record(
        store, DECISION, project_id,
        {{"option_name", option_name}, {"rationale", rationale}, {"ratified_at", now()}});
}

std::string save_contested_decision(const ProjectDriver& store, std::string_view project_id,
                                    std::string_view option_name, std::string_view contested_by,
                                    std::string_view reason) {
    return add_record(store, CONTESTATION, project_id,
                      {{"option_name", option_name},
                       {"contested_by", contested_by},
                       {"reason", reason},
                       {"contested_at", now()},
                       {"rights_verdict", ""}});
}

void update_rights_verdict(const ProjectDriver& store, std::string_view project_id,
                           std::string_view option_name, physics::Verdict verdict) {
    // Matches by project and option rather than by record, so if an option was contested twice
    // both contestations get the same verdict. When none matches, the query changes nothing.
    store.execute(
        "MATCH (c:ZeqContestation) WHERE c.project_id = $pid AND c.option_name = $opt_name "
        "SET c.rights_verdict = $v",
        {{"pid", project_id}, {"opt_name", option_name}, {"v", verdict}});
}

}  // namespace velmora::project_store
