/*
 * Walks a test's path through the program again and again, with a different model call going wrong
 * each time. The shorter `spoil_each_call` first walks undisturbed to learn the calls, then passes
 * them to the longer one, which plants a bad answer at the index of one call per walk. Both read
 * the script's growing record of calls, so nothing else may use that script meanwhile.
 */
#include "kit/provider/mishaps.hpp"

#include <stdexcept>

#include "support/text.hpp"

namespace velmora::kit {
namespace {

// Well-formed JSON, so it gets past a parser and puts the checks on the single fields to the test.
constexpr char WRONG_TYPES[] = R"({
    "impacts": [{"id": "ROOT_REASON", "severity": ["DESTROY"]}, {"id": 7}, null],
    "malformed_maxim": "no", "move": 7, "candidate_maxim": {"a": []}, "latent_end": [1],
    "epistemic_premise": false, "slot_fills": "all", "iis_critical_gaps": 3,
    "generalized_principle": [], "entities": {"a": 1}, "constraints": 1.5,
    "classification": [], "confidence": "high", "name": [], "description": 4,
    "candidate_bough": {}, "options": 1, "verdict": "APPROVED", "boughs": "all",
    "proposals": {}, "branches": 3, "leaves": "none", "findings": 2, "flag": [],
    "opening_insight": [], "socratic_move": {}, "response_seed": 9, "projects": "x"})";

}  // namespace

const std::vector<Mishap>& mishaps() {
    static const std::vector<Mishap> ALL{
        {"Failure", [](const Asked&) { return Answer::failure(); }},
        {"Empty", [](const Asked&) { return Answer(""); }},
        {"WrongTypes", [](const Asked&) { return Answer(WRONG_TYPES); }},
        {"Truncated",
         [](const Asked& usual) {
             // Rounds down: an answer of 7 characters keeps 3.
             return Answer(text::head(usual.answered, text::length(usual.answered) / 2));
         }},
    };
    return ALL;
}

std::size_t spoil_each_call(Script& model, const Mishap& mishap,
                            const std::function<void(const std::string&)>& road) {
    // The script may have been asked before; only calls from here on belong to the walk.
    const auto before = model.calls().size();
    road("");
    const auto undisturbed = model.calls();
    return spoil_each_call(
        model, mishap,
        {undisturbed.begin() + static_cast<std::ptrdiff_t>(before), undisturbed.end()}, road);
}

std::size_t spoil_each_call(Script& model, const Mishap& mishap, const std::vector<Asked>& usual,
                            const std::function<void(const std::string&)>& road) {
    const auto count = usual.size();
    for (std::size_t k = 0; k < count; ++k) {
        const auto opening = text::head(usual[k].prompt, 20);
        // Indexes count from the script's first call, so the calls of earlier walks are added.
        // After 4 recorded calls, spoiling the call with `k` = 1 means index 5.
        const auto index = model.calls().size() + k;
        model.at_call(index, mishap.answer(usual[k]));
        road(fmt::format("{} in call {}: {}", mishap.name, k, opening));
        // The opening 20 characters show whether the spoilt call was the intended one. If the walk
        // ended before reaching it, `at` throws instead.
        if (const auto met = text::head(model.calls().at(index).prompt, 20); met != opening) {
            throw std::logic_error(fmt::format("Call {} was \"{}\", not \"{}\".", k, met, opening));
        }
    }
    return count;
}

}  // namespace velmora::kit
