#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/record.hpp"
#include "support/result.hpp"
#include "vantage/mediation_record.hpp"

/// How a party's copy of a session takes in the copy that the other party handed over, and how
/// large it may grow for that. A checkpoint proves nothing of who made it, so it may speak for the
/// other party and move the session on as far as the local copy's own record allows, and no
/// further. Pure functions.
namespace velmora::vantage {

/// What the text of a checkpoint may hold. Every installation takes one this large, and a session
/// that is handed over never grows past what it can carry.
inline constexpr std::size_t LARGEST_CHECKPOINT = 4 << 20;

/// What a write adds to a session. A person's act leaves room for what concludes the session, and
/// both leave room for what the mediator adds afterwards, such as the acknowledgement of an
/// objection, the reframe of a turn or the rights check of a ratified maxim, so that those always
/// fit. However full one party makes the session, the other can still confirm its phases and
/// ratify its maxim.
enum class Growth {
    /// A party's own words: an objection, a turn with the mediator's reply, a maxim, the intake.
    Act,
    /// A party's confirmation of the phase, or their first ratification of the wording at hand.
    Conclusion,
    FollowUp,
};

/// Thrown where a write would take a session that is handed over past what a checkpoint can carry;
/// nothing has been written. The message says so, for the person.
class SessionFull : public ExpectedFailure {
public:
    SessionFull();
};

/// What the session takes of its checkpoint, before the base64 and without the envelope around it.
std::size_t size_in_checkpoint(const MediationSession& session);

/// The most that a write may leave a session taking by that measure.
std::size_t largest_after(Growth growth);

/// Throws `SessionFull` when the session is handed over and takes more than `largest_after`.
void require_room(const MediationSession& session, Growth growth);

/// The most that one text of the model's takes of a checkpoint in a session that keeps it, so that
/// an act can hold the model's answer in its reckoning before the model is asked.
inline constexpr std::size_t LARGEST_MODEL_TEXT = 16 << 10;

/// The model's text as a session keeps it: cut where it would take more than `LARGEST_MODEL_TEXT`.
std::string kept_model_text(std::string_view text);

/// A stand-in for a model's text that is yet to come, as large as one may be kept.
std::string largest_model_text();

enum class ImportOutcome {
    Written,
    /// The copy is of a session between other parties under the same id.
    AnotherSession,
    /// The checkpoint names a party that is not one of the session's two, or adds a history line
    /// or an objection by a contributor who is not exactly one of them.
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
    /// The copy would become larger than a checkpoint can carry.
    TooLarge,
};

/// A checkpoint's passage through an installation, by the digests of the copy just before it was
/// taken in (none when there was no copy) and just after.
struct Passage {
    std::optional<std::string> before;
    std::string after;
};
VELMORA_RECORD(Passage, before, after)

struct CheckpointArrival {
    /// As the checkpoint carries it, under the checkpoint's own id.
    MediationSession carried;
    /// The columns that the checkpoint names; the others keep what the copy holds.
    std::vector<std::string> columns;
    std::string importer;
    /// When this same checkpoint passed through here before. A copy that stands as it was before
    /// that passage never took it in.
    std::optional<Passage> last_passage;
};

/// The first column that the checkpoint names with a value that this installation cannot read as
/// what it stands for: parties that are not texts as they are written, sign-offs that are not a
/// party's true or false, a transport other than the hand-over. Read anyway, such a value would be
/// kept and then read as nothing, which hides what the parties did. Nothing when all can be read.
std::optional<std::string> unreadable_column(const CheckpointArrival& arrival);

struct TakenIn {
    ImportOutcome outcome = ImportOutcome::Written;
    /// What the copy becomes when the outcome is `Written`.
    MediationSession session;
};

/// The session that `copy` (nothing for a party's first import) becomes. The two parties stay the
/// copy's own, told apart after trimming. Every flag given on another text than the one the session
/// ends with is withdrawn; the importer's own flags are only ever the copy's, and a checkpoint that
/// gives the importer one that the copy does not hold is refused. What it adds to the history and
/// the objections is by exactly one of the two parties, or by nobody, as the mediator's lines are.
TakenIn take_in(const std::optional<MediationSession>& copy, const CheckpointArrival& arrival);

/// Tells one state of a session from every other.
std::string session_digest(const MediationSession& session);

/// Whether `tag` names the party `party`, blanks around either aside.
bool names_party(std::string_view tag, std::string_view party);

}  // namespace velmora::vantage
