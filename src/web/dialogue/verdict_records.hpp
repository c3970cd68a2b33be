#pragma once

#include <optional>
#include <string>

#include "engine/orchestrator/maxim_test.hpp"
#include "sessions/session.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/dialogue/verdict_tail.hpp"

/// What a verdict leaves in the session and the graph; private to this folder.
namespace velmora::web::dialogue {

/// A test that has a verdict, be it only TRANSDUCER_ERROR.
struct Ruling {
    sessions::VelmoraSession& session;
    const engine::orchestrator::MaximTest& test;
    const VerdictOccasion& occasion;
    /// May be empty.
    std::string latent_end;

    engine::Track track = session.track();
    /// Opened once the model has rated the maxim, when the graph may have gone.
    KuzuDriver driver = get_session_driver(session);

    bool in_dialogue() const { return occasion.origin == VerdictOrigin::Dialogue; }
    /// An organisation's rule was put to the rights test, which "/test virtue" never does.
    bool is_of_right() const { return in_dialogue() && track == engine::Track::Organization; }
    /// The KS distance of a rule, the incoherence of a maxim; nothing when the test failed.
    std::optional<double> score() const;
};

/// Writes `last_verdict`, and for the dialogue a rule's precedent or a maxim's `last_transduction`.
void remember_verdict(const Ruling& ruling);

/// Writes the test's trace, its verdict and the pulse at once; a failure is printed, the pulse's
/// under `pulse_tag`, and leaves the verdict standing.
void record_ruling(const Ruling& ruling, std::string_view pulse_tag);

}  // namespace velmora::web::dialogue
