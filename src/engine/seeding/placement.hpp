#pragma once

#include <string>
#include <vector>

#include "engine/seeding/records.hpp"

/// Asks a model where one new end belongs. Neither touches a graph.
namespace velmora::engine::seeding {

struct Subtask {
    std::string parent_name;
    std::string parent_description;
    std::vector<std::string> parent_basal_ids;
    std::string subtask_name;
    std::string subtask_description;
};

/// A candidate for the sub-task's Leaf, with at most one end. Without a usable answer it has the
/// parent's first end and a strength of 0.5.
Candidate run_subtask_wiring(const Subtask& subtask);

struct RatifiedEnd {
    std::string branch_name;
    std::string bough_id;
};

/// An end that a participant proposes for a collective project.
struct ProposedEnd {
    std::string leaf_name;
    std::string leaf_desc;
    std::string branch_name;
    std::vector<RatifiedEnd> existing_ratified_ends;
    std::string project_brief;
};

struct EndClassification {
    /// Always one of the eight.
    std::string bough_id;
    /// How it sits with the ratified ends, or the warning that no model classified it.
    std::string coherence_note;
};
VELMORA_RECORD(EndClassification, bough_id, coherence_note)

EndClassification classify_project_end(const ProposedEnd& end);

}  // namespace velmora::engine::seeding
