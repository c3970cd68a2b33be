#pragma once

#include <string>
#include <string_view>

#include "engine/orchestrator/maxim_test.hpp"
#include "sessions/session.hpp"
#include "web/core/wording/turn_response.hpp"

/// What follows the test of a maxim, in the dialogue and under "/test virtue" alike. The caller
/// holds the session's lock.
namespace velmora::web::dialogue {

/// The session's track, without the optional model passes that would keep a browser waiting.
engine::orchestrator::TurnOptions web_turn_options(const sessions::VelmoraSession& session);

enum class VerdictOrigin { Dialogue, TestCommand };

struct VerdictOccasion {
    VerdictOrigin origin = VerdictOrigin::Dialogue;
    /// The graph's background, for the counsel.
    std::string context_block;

    // The dialogue only.
    std::string user_input;
    std::string argument_audit;
};

/// Does all that is left once a test has returned, and gives the answer: counsel, text, footnote,
/// graph offer, `last_verdict`, pulse, coherence hook, context lines and ledger draft. The
/// dialogue's verdict also moves the dialogue on, which the command's never does.
///
/// A test that ended early is answered in its own words, with no verdict and no record. One that is
/// `Incomplete` is for the caller to answer.
TurnResponse conclude_verdict(sessions::VelmoraSession& session,
                              const engine::orchestrator::MaximTest& test,
                              const VerdictOccasion& occasion);

}  // namespace velmora::web::dialogue
