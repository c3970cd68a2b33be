#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "physics/hinders.hpp"
#include "physics/impact.hpp"
#include "physics/verdict.hpp"
#include "project_store/project_state.hpp"
#include "support/json.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

/// The lines of ASCII that people paste from one installation into another: base64url of
/// {"checksum": ..., "data": payload}. The checksum has no key, so it catches accidents and proves
/// nothing about the sender. Safe on any thread.
///
/// A decoder gives the whole payload, unknown keys included, or a refusal for the person who pasted
/// it. It vouches only for the keys named below, and not for their types.
namespace velmora::engine::collective {

/// All that leaves a participant's installation: summaries, and never the graph.
struct Artifact {
    struct Option {
        std::string name;
        physics::ImpactList impact_list;
        double ie = 0.0;
        physics::Verdict verdict = physics::Verdict::Unknown;
    };

    std::string participant_name;
    physics::ProjectPaths furthers;
    std::vector<Option> options;
    /// Local time, in ISO 8601.
    std::string created_at;
};
VELMORA_RECORD(Artifact::Option, name, impact_list, ie, verdict)
VELMORA_RECORD(Artifact, participant_name, furthers, options, created_at)

std::string encode_collective_artifact(const Artifact& artifact);
/// "participant_name" is filled and "options" is present.
Result<Json> decode_collective_artifact(std::string_view blob);

std::string encode_collective_invite(
    std::string_view project_name, const std::vector<project_store::ProjectState::Option>& options,
    std::string_view situation = "");
/// "project_name" and "options" are filled.
Result<Json> decode_collective_invite(std::string_view blob);

/// `node` holds every field of the mediation session.
std::string encode_mediation_checkpoint(std::string_view session_id, const Json& node);
/// "session_id" is filled and "node" is present.
Result<Json> decode_mediation_checkpoint(std::string_view blob);

}  // namespace velmora::engine::collective
