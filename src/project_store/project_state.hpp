#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "project_store/project_driver.hpp"
#include "project_store/project_ends.hpp"
#include "support/record.hpp"

namespace velmora::project_store {

/// Everything that the store holds about one project, as it is shown.
struct ProjectState {
    struct Participant {
        std::string name;
        std::string role;
        std::string db_path;
    };
    struct Option {
        std::string name;
        std::string description;
    };
    struct Decision {
        std::string option_name;
        std::string rationale;
        std::string ratified_at;
    };
    struct Assessment {
        std::string person;
        std::string option;
        std::string verdict;
        double ie = 0.0;
    };
    struct Contestation {
        std::string option_name;
        std::string contested_by;
        std::string reason;
        /// Empty until the rights test has been run.
        std::string rights_verdict;
        std::string contested_at;
    };
    struct End {
        std::string leaf_name;
        std::string branch_name;
        std::string bough_id;
        std::string proposed_by;
        EndStatus status = EndStatus::Proposed;
    };

    std::vector<Participant> participants;
    std::vector<Option> options;
    /// These four list the oldest first. A person who assessed an option twice is there twice.
    std::vector<Decision> ratified;
    std::vector<Assessment> assessments_done;
    std::vector<Contestation> contestations;
    std::vector<End> project_ends;
    std::string description;
};
VELMORA_RECORD(ProjectState::Participant, name, role, db_path)
VELMORA_RECORD(ProjectState::Option, name, description)
VELMORA_RECORD(ProjectState::Decision, option_name, rationale, ratified_at)
VELMORA_RECORD(ProjectState::Assessment, person, option, verdict, ie)
VELMORA_RECORD(ProjectState::Contestation, option_name, contested_by, reason, rights_verdict,
               contested_at)
VELMORA_RECORD(ProjectState::End, leaf_name, branch_name, bough_id, proposed_by, status)
VELMORA_RECORD(ProjectState, participants, options, ratified, assessments_done, contestations,
               project_ends, description)

/// One consistent view; empty throughout for an id that names no project.
ProjectState get_project_state(const ProjectDriver& store, std::string_view project_id);

}  // namespace velmora::project_store
