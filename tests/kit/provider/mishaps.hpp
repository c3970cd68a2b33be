#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "kit/provider/script.hpp"

namespace velmora::kit {

/// A way in which a model call can go wrong.
struct Mishap {
    std::string name;
    /// In place of what the call was answered when nothing went wrong.
    std::function<Answer(const Asked& usual)> answer;
};

/// A failure (as a timeout ends, once the wire has given up), an empty reply, a map whose every
/// field has the wrong type, and the usual reply cut off halfway.
const std::vector<Mishap>& mishaps();

/// Runs `road` once undisturbed, and then once for each model call that it made, with that call
/// going wrong. `road` is told which; the text is empty the first time. Returns the number of
/// calls, and throws unless the road makes the same ones each time.
std::size_t spoil_each_call(Script& model, const Mishap& mishap,
                            const std::function<void(const std::string& spoiled)>& road);

/// The same without the undisturbed walk, whose calls another script was asked: `usual`. Only
/// the spoilt walks are made, each with one of those calls going wrong.
std::size_t spoil_each_call(Script& model, const Mishap& mishap, const std::vector<Asked>& usual,
                            const std::function<void(const std::string& spoiled)>& road);

}  // namespace velmora::kit
