#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "inference/call.hpp"
#include "support/attempt_aloud.hpp"
#include "support/lists.hpp"
#include "support/ordered_map.hpp"
#include "support/result.hpp"

/// What the reports and the mediation have in common. Not for use outside this folder.
namespace velmora::vantage {

/// Runs `action`. A failure is printed after `tag`, and has that whole line as its message.
template <class Action>
Result<std::invoke_result_t<Action>> attempt_tagged(std::string_view tag, Action&& action) {
    auto outcome = attempt_aloud(tag, std::forward<Action>(action));
    if (outcome) return outcome;
    return Failure{std::string(tag) + outcome.error().message};
}

/// Equal scores keep their order.
template <class Key>
OrderedMap<Key, double> highest_first(const OrderedMap<Key, double>& scores) {
    OrderedMap<Key, double> ordered;
    for (const auto& [key, score] :
         lists::sorted(scores.entries(), &std::pair<Key, double>::second, std::greater{})) {
        ordered.set(key, score);
    }
    return ordered;
}

/// One text call, never repeated: the reply, or why there is none. A blank reply is no answer, and
/// is told to the request as a failed call.
Result<std::string> ask_for_prose(const inference::ModelEntry& model, std::string_view prompt,
                                  inference::CallOptions options);

/// The same, empty when no model answers.
std::string ask_prose(const inference::ModelEntry& model, std::string_view prompt,
                      inference::CallOptions options);

bool is_pillar(std::string_view end_id);

}  // namespace velmora::vantage
