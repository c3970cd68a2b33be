#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project_store/project_driver.hpp"
#include "support/record.hpp"
#include "support/words.hpp"

/// What a project is for: the ends that participants propose, and their answers to them.
namespace velmora::project_store {

/// `Contested` is final: a revision is a new proposal.
enum class EndStatus { Proposed, Ratified, Contested };
VELMORA_WORDS(EndStatus, {EndStatus::Proposed, "proposed"}, {EndStatus::Ratified, "ratified"},
              {EndStatus::Contested, "contested"})

enum class Response { Ratified, Contested, Abstained };
VELMORA_WORDS(Response, {Response::Ratified, "ratified"}, {Response::Contested, "contested"},
              {Response::Abstained, "abstained"})

enum class Resolution { Withdrawn, Revised };
VELMORA_WORDS(Resolution, {Resolution::Withdrawn, "withdrawn"}, {Resolution::Revised, "revised"})

struct EndProposal {
    std::string leaf_name;
    std::string leaf_desc;
    std::string branch_name;
    std::string bough_id;
    std::string proposed_by;
    std::string coherence_note;
};

struct EndReview {
    std::string participant_name;
    Response response = Response::Abstained;
    std::string responded_at;
};
// The list of a project's ends shows who answered what, not when.
VELMORA_RECORD(EndReview, participant_name, response)

struct StoredEnd {
    std::string id;
    std::string leaf_name;
    std::string leaf_desc;
    std::string branch_name;
    std::string bough_id;
    std::string proposed_by;
    std::string proposed_at;
    EndStatus status = EndStatus::Proposed;
    std::string coherence_note;
};
VELMORA_RECORD(StoredEnd, id, leaf_name, leaf_desc, branch_name, bough_id, proposed_by, proposed_at,
               status, coherence_note)

struct ProjectEnd : StoredEnd {
    std::vector<EndReview> reviews;
};
BOOST_DESCRIBE_STRUCT(ProjectEnd, (StoredEnd), (reviews))

/// The id of the new end. The same proposal made twice gives two ends.
std::string propose_project_end(const ProjectDriver& store, std::string_view project_id,
                                const EndProposal& proposal);

/// True when the end was proposed and is now ratified. It writes no review.
[[nodiscard]] bool ratify_project_end(const ProjectDriver& store, std::string_view end_id);

/// Stops the end whatever its status, records the contester's review, and returns the id of the new
/// contestation. When there is no such end it writes nothing and returns nothing.
[[nodiscard]] std::optional<std::string> contest_project_end(const ProjectDriver& store,
                                                             std::string_view project_id,
                                                             std::string_view end_id,
                                                             std::string_view contested_by,
                                                             std::string_view reason = "");

/// The id of the participant's one review of the end, whose earlier response is replaced. When
/// there is no such end it writes nothing and returns nothing.
[[nodiscard]] std::optional<std::string> record_end_review(const ProjectDriver& store,
                                                           std::string_view project_id,
                                                           std::string_view end_id,
                                                           std::string_view participant_name,
                                                           Response response);

/// A review that does not stand in the way of ratification.
[[nodiscard]] std::optional<std::string> abstain_project_end(const ProjectDriver& store,
                                                             std::string_view project_id,
                                                             std::string_view end_id,
                                                             std::string_view participant_name);

bool has_open_end_contestation(const ProjectDriver& store, std::string_view end_id);
/// The end stays contested.
void resolve_end_contestation(const ProjectDriver& store, std::string_view contestation_id,
                              Resolution resolution);

/// Both list the oldest first.
std::vector<EndReview> get_end_reviews(const ProjectDriver& store, std::string_view end_id);
std::vector<ProjectEnd> get_project_ends(const ProjectDriver& store, std::string_view project_id,
                                         std::optional<EndStatus> status = std::nullopt);

}  // namespace velmora::project_store
