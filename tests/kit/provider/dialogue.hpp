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

/// Has every dialogue propose `maxim`, and answers any other call with `PROSE`.
inline Script& propose_maxim(Script& model, const std::string& maxim) {
    return model.on("", PROSE)
        .on(RESTATE, maxim)
        .on(ANALYSIS, Json{{"move", "PROPOSE"}, {"candidate_maxim", maxim}});
}

}  // namespace velmora::kit
