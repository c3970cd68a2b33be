#pragma once

#include <string>
#include <string_view>

#include "physics/impact.hpp"
#include "physics/verdict.hpp"
#include "project_store/project_driver.hpp"
#include "support/ordered_map.hpp"

/// How the options were assessed, and what was decided. Options and participants go by name.
namespace velmora::project_store {

struct Assessment {
    std::string participant_name;
    std::string option_name;
    physics::ImpactList ratings;
    /// Must be finite.
    double ie_score = 0.0;
    physics::Verdict verdict = physics::Verdict::Unknown;
};

/// Adds a record; earlier assessments of the same option by the same person are kept.
void save_assessment(const ProjectDriver& store, std::string_view project_id,
                     const Assessment& assessment);

/// Each participant's latest ratings of the option. Stored text that is not JSON reads as no
/// ratings, with a warning in the log.
OrderedMap<std::string, physics::ImpactList> load_option_assessments(const ProjectDriver& store,
                                                                     std::string_view project_id,
                                                                     std::string_view option_name);

/// The ratings of every assessment of the project, superseded ones included, as one list.
physics::ImpactList load_all_ratings(const ProjectDriver& store, std::string_view project_id);

/// Each adds a record, whatever was decided or contested before, and returns its id.
std::string save_ratified_decision(const ProjectDriver& store, std::string_view project_id,
                                   std::string_view option_name, std::string_view rationale = "");
std::string save_contested_decision(const ProjectDriver& store, std::string_view project_id,
                                    std::string_view option_name, std::string_view contested_by,
                                    std::string_view reason = "");

/// Writes the verdict onto every contestation of the option, if it has any.
void update_rights_verdict(const ProjectDriver& store, std::string_view project_id,
                           std::string_view option_name, physics::Verdict verdict);

}  // namespace velmora::project_store
