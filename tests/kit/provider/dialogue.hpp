#pragma once

#include <string>

#include "kit/provider/script.hpp"

namespace velmora::kit {

/// The phrases by which a script knows the calls that lead up to a maxim's rating.
inline constexpr const char* RESTATE = "FUNCTIONAL RESTATEMENT";
inline constexpr const char* ANALYSIS = "Return ONLY this JSON object";
inline constexpr const char* UNIVERSALISE = "THE TEST IN THREE STEPS";

/// Passes for an answer wherever prose is asked for.
inline constexpr const char* PROSE = "A considered answer, long enough to be taken for one.";

/// A universalisation that takes its three steps and finds nothing wrong.
inline constexpr const char* FINDING =
    "STEP 1 — This principle depends on trust.\nSTEP 2 — Universalised, the rule leaves that trust "
    "standing.\nSTEP 3 — You can count on others as you do now.";

/// Has every dialogue propose `maxim`, finds nothing wrong with it, and answers any other call
/// with `PROSE`.
inline Script& propose_maxim(Script& model, const std::string& maxim) {
    return model.on("", PROSE)
        .on(UNIVERSALISE, FINDING)
        .on(RESTATE, maxim)
        .on(ANALYSIS, Json{{"move", "PROPOSE"}, {"candidate_maxim", maxim}});
}

}  // namespace velmora::kit
