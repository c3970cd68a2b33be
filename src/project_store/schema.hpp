#pragma once

#include <string>
#include <string_view>

#include "database/database.hpp"

/// The tables of a project database and the one way to add to them; private to this folder.
namespace velmora::project_store {

/// A kind of record that belongs to a project.
struct RecordKind {
    std::string_view table;
    /// The relationship from the project to each record.
    std::string_view link;
    /// Those after `id` and `project_id`.
    std::string_view columns;
};

inline constexpr RecordKind PARTICIPANT{"ZeqParticipant", "HasParticipant",
                                        "name STRING, db_path STRING, role STRING"};
inline constexpr RecordKind OPTION{"ZeqOption", "HasOption", "name STRING, description STRING"};
inline constexpr RecordKind ASSESSMENT{
    "ZeqAssessment", "HasAssessment",
    "participant_name STRING, option_name STRING, ratings_json STRING, ie_score DOUBLE, "
    "verdict STRING, assessed_at STRING"};
inline constexpr RecordKind DECISION{"ZeqDecision", "HasDecision",
                                     "option_name STRING, rationale STRING, ratified_at STRING"};
inline constexpr RecordKind CONTESTATION{
    "ZeqContestation", "HasContestation",
    "option_name STRING, contested_by STRING, reason STRING, contested_at STRING, "
    "rights_verdict STRING"};
inline constexpr RecordKind PROJECT_END{
    "ZeqProjectEnd", "HasProjectEnd",
    "leaf_name STRING, leaf_desc STRING, branch_name STRING, bough_id STRING, proposed_by STRING, "
    "proposed_at STRING, status STRING, coherence_note STRING"};
inline constexpr RecordKind END_CONTESTATION{
    "ZeqEndContestation", "HasEndContestation",
    "end_id STRING, contested_by STRING, reason STRING, contested_at STRING, resolved_at STRING, "
    "resolution STRING"};
inline constexpr RecordKind END_REVIEW{
    "ZeqEndReview", "HasEndReview",
    "end_id STRING, participant_name STRING, response STRING, responded_at STRING"};

class IncompleteSchema : public database::Error {
public:
    using Error::Error;
};

/// A step that fails is a warning on the console, and the next one runs. It then ends by throwing
/// `IncompleteSchema`, so that the file does not count as built and the next opening tries again.
void initialize_project_schema(const database::Database& store);

/// Creates the record and its link from the project, both or neither, and returns its new id. If no
/// project has that id there is no link.
std::string add_record(const database::Database& store, const RecordKind& kind,
                       std::string_view project_id, database::Parameters values);

/// The time as the tables hold it.
std::string now();

}  // namespace velmora::project_store
