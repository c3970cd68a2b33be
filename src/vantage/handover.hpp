#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantage/mediation_record.hpp"

/// How a party's copy of a session takes in the copy that the other party handed over. A checkpoint
/// proves nothing of who made it, so it may speak for the other party and move the session on as
/// far as the local copy's own record allows, and no further. Pure functions.
namespace velmora::vantage {

enum class ImportOutcome {
    Written,
    /// The copy is of a session between other parties under the same id.
    AnotherSession,
    /// The checkpoint names a party that is not one of the session's two.
    OtherParties,
    /// The checkpoint passed through here before, and the copy has changed since.
    CopyChangedSince,
    /// The copy's history goes on from where the checkpoint's ends.
    HistoryBehind,
    /// The checkpoint's history or objections leave out or alter what the copy holds.
    HistoryContradicted,
    /// The checkpoint adds, in the importer's own name, a history line, an objection, a
    /// confirmation or a ratification that the copy does not hold: whatever the importer said or
    /// did is in their copy already.
    SpeaksForImporter,
    /// The checkpoint puts the session in a phase or status that the copy's confirmations do not
    /// lead to.
    PhaseUnsupported,
    /// The checkpoint concludes the session, or gives it a verdict, without both parties'
    /// ratifications of its maxim.
    ConclusionUnsupported,
};

struct CheckpointArrival {
    /// As the checkpoint carries it, under the checkpoint's own id.
    MediationSession carried;
    /// The columns that the checkpoint names; the others keep what the copy holds.
    std::vector<std::string> columns;
    std::string importer;
    /// The copy's digest when this same checkpoint last passed through here, when it did.
    std::optional<std::string> copy_when_last_seen;
};

struct TakenIn {
    ImportOutcome outcome = ImportOutcome::Written;
    /// What the copy becomes when the outcome is `Written`.
    MediationSession session;
};

/// The session that `copy` (nothing for a party's first import) becomes. The two parties stay the
/// copy's own, told apart after trimming. Every flag given on another text than the one the session
/// ends with is withdrawn; the importer's own flags are only ever the copy's, and a checkpoint that
/// gives the importer one that the copy does not hold is refused.
TakenIn take_in(const std::optional<MediationSession>& copy, const CheckpointArrival& arrival);

/// Tells one state of a session from every other.
std::string session_digest(const MediationSession& session);

/// Whether `tag` names the party `party`, blanks around either aside.
bool names_party(std::string_view tag, std::string_view party);

}  // namespace velmora::vantage
