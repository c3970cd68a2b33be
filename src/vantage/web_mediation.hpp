#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "inference/call.hpp"
#include "support/record.hpp"
#include "vantage/mediation_record.hpp"
#include "vantage/parties.hpp"

/// The acts of a web mediation, from invitation to ratification. Thread-safe.
///
/// The caller establishes who is acting. A refused act stores nothing and says so in its result.
/// When the graph fails, an act throws `std::runtime_error`.
namespace velmora::vantage {

inline constexpr std::string_view SESSION_NOT_FOUND = "Session not found.";
inline constexpr std::string_view NOT_INVITED = "You were not invited to this session.";
inline constexpr std::string_view NO_MAXIM_TO_RATIFY =
    "There is no maxim to ratify yet: the parties must agree a maxim first.";

/// Invites `stakeholder_b`, and returns the new session's id. Tells where each party's ends lie,
/// their own graphs as `own_graph` finds them.
std::string create_web_mediation_session(const graph_store::KuzuDriver& driver,
                                         std::string_view stakeholder_a,
                                         std::string_view stakeholder_b,
                                         std::string_view case_summary = "",
                                         const OwnGraph& own_graph = graph_named_after);

struct PendingInvitation {
    std::string id;
    std::optional<std::string> initiator;
    std::optional<std::int64_t> created_at;
};
VELMORA_RECORD(PendingInvitation, id, initiator, created_at)

/// Newest first. A failure is printed.
Result<std::vector<PendingInvitation>> get_pending_web_invitations(
    const graph_store::KuzuDriver& driver, std::string_view tag);

struct ActionResult {
    bool ok = false;
    std::string error;
};
VELMORA_RECORD(ActionResult, ok, error)

/// These two are for the invited party of a pending session.
ActionResult join_web_mediation_session(const graph_store::KuzuDriver& driver,
                                        std::string_view session_id, std::string_view tag);
ActionResult decline_web_mediation_session(const graph_store::KuzuDriver& driver,
                                           std::string_view session_id, std::string_view tag);
/// For either party, until the session is closed.
ActionResult abandon_web_mediation_session(const graph_store::KuzuDriver& driver,
                                           std::string_view session_id, std::string_view tag);

/// New wording withdraws the ratifications of the old. False for an unknown or completed session.
/// The caller checks that the author is a participant.
[[nodiscard]] bool set_agreed_maxim(const graph_store::KuzuDriver& driver,
                                    std::string_view session_id, std::string_view maxim);

struct PhaseConfirmation {
    bool ok = false;
    bool advanced = false;
    std::string new_phase;
    Omittable<std::vector<std::string>> waiting_for;
};
VELMORA_RECORD(PhaseConfirmation, ok, advanced, new_phase, waiting_for)

/// The session moves on once every participant has confirmed its present phase. A confirmation
/// fits however full the other party has made the session.
PhaseConfirmation confirm_phase_advance(const graph_store::KuzuDriver& driver,
                                        std::string_view session_id, std::string_view tag);

struct ObjectionResult {
    bool ok = false;
    /// The mediator's words, or the reason for a refusal.
    std::string acknowledgment;
};
VELMORA_RECORD(ObjectionResult, ok, acknowledgment)

/// The objection is stored before the model is asked, and stands even if no model answers.
ObjectionResult submit_objection(const graph_store::KuzuDriver& driver,
                                 const inference::ModelEntry& model, std::string_view session_id,
                                 std::string_view tag, std::string_view objection);

struct RatificationResult {
    bool ok = false;
    bool all_ratified = false;
    std::string agreed_maxim;
    Omittable<SignOffs> ratifications;
    Omittable<std::vector<std::string>> participants;
    /// Why a refused sign-off was refused, where the party can act on it; empty otherwise.
    std::string error;
};
VELMORA_RECORD(RatificationResult, ok, all_ratified, agreed_maxim, ratifications, participants,
               error)

/// The last participant's sign-off completes the session. Refused while it is pending, once it is
/// abandoned, and with `NO_MAXIM_TO_RATIFY` while there is no wording to sign. A party's first
/// sign-off of the wording fits however full the other party has made the session; a repeated one
/// is held to what an act may take.
RatificationResult submit_ratification(const graph_store::KuzuDriver& driver,
                                       std::string_view session_id, std::string_view tag);

}  // namespace velmora::vantage
