#pragma once

#include <string_view>
#include <vector>

#include "engine/foundation/transcript.hpp"
#include "engine/seeding/records.hpp"
#include "inference/call.hpp"
#include "sessions/session.hpp"
#include "web/reflect/models.hpp"

/// The proposals that closing a conversation leaves: refined in words, then committed. Reflect and
/// its organisational twin differ only in the row of `ProposalTrack` that they pass.
namespace velmora::web::reflect {

struct ProposalTrack {
    bool& (*open)(sessions::DialogueState&);
    engine::Transcript& (*history)(sessions::DialogueState&);
    std::vector<engine::seeding::Candidate>& (*proposals)(sessions::DialogueState&);
    /// Names the track on the console.
    std::string_view refine_tag;
    /// Begins the ids of new Branches when the session has no contributor.
    std::string_view tag_prefix;
    /// Ends the summary of a commit, after the count.
    std::string_view summary_end;
};

extern const ProposalTrack REFLECT_TRACK;
extern const ProposalTrack ORG_REFLECT_TRACK;

/// The JSON array in a model's reply. Anything else is nothing, and is said on the console after
/// `error_tag`.
std::optional<std::vector<Json>> parse_llm_json_array(const inference::Reply& raw,
                                                      std::string_view error_tag = "REFINE");

/// The answer to a close whose review broke off before it proposed anything: the conversation
/// stays open, since no proposals then does not mean that there was nothing to add.
ThinkTurnResponse unreviewed(std::string session_id);

/// Applies the person's words to the pending proposals by one model call. A reply that is no list
/// of sound proposals leaves them as they were.
ThinkTurnResponse refine_proposals(sessions::VelmoraSession& session, const ProposalTrack& track,
                                   std::string_view request);

/// Writes the pending proposals as Branches and ends the conversation. Throws 423 while an
/// assessment holds the graph locked, and 500 when nothing could be written; the proposals stay
/// pending then.
ThinkTurnResponse commit_proposals(sessions::VelmoraSession& session, const ProposalTrack& track);

}  // namespace velmora::web::reflect
