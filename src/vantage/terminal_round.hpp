#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "inference/call.hpp"
#include "support/terminal.hpp"
#include "vantage/display.hpp"
#include "vantage/mediation_record.hpp"

/// What a new terminal mediation and a resumed one have in common. Not for use outside this folder.
namespace velmora::vantage {

inline constexpr Rule THIN_RULE{"─", 60};
inline constexpr std::string_view SAVE_FAILED = "[MEDIATION]: Failed to save session: ";

/// The graph, the mediator and the people at the keyboard.
struct Sitting {
    const graph_store::KuzuDriver& driver;
    const inference::ModelEntry& model;
    Terminal& terminal;
    Display display{terminal};
};

struct Rejection {
    std::string party;
    std::string reason;
};

/// Has the model bridge the session's two maxims, shows its reasoning and returns the maxim that it
/// proposes. Throws `std::runtime_error` when it proposes none.
std::string propose_bridge(Sitting& sitting, const MediationSession& session,
                           std::string_view graph_brief, const std::vector<Rejection>& rejections);

enum class Vote { Accept, Edit, Reject };

/// Whatever is not plainly an acceptance or an edit rejects.
Vote ask_vote(Sitting& sitting, std::string_view party);
/// Empty to keep the candidate.
std::string ask_revision(Sitting& sitting);
Rejection ask_rejection(Sitting& sitting, const std::string& party);
void announce_edit(Sitting& sitting);

std::string other_party(const MediationSession& session, std::string_view party);
/// Keeps the reason, and hands the next move to the other party.
void note_rejection(MediationSession& session, const Rejection& rejection);

/// Throws `std::runtime_error` unless the change was stored.
void save_mediation_session(Sitting& sitting, std::string_view session_id,
                            const std::function<void(MediationSession&)>& change);

}  // namespace velmora::vantage
