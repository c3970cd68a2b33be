/*
 * Converts replies between their three kinds and the single JSON form in which they travel, where
 * a marker key sets a failure apart from an ordinary object.
 */
#include "inference/call.hpp"

#include <fmt/format.h>

namespace velmora::inference {

Reply Reply::of(Json answer) {
    if (answer.is_string())
        return Reply(std::in_place, State(std::in_place_type<std::string>, json::plain(answer)));
    if (json::field(answer, "_gemini_error").truthy()) {
        return CallFailure{.message = json::field(answer, "_msg").plain_or()};
    }
    return Reply(std::in_place, State(std::in_place_type<Json>, std::move(answer)));
}

std::string Reply::text_or_empty() const {
    // Failures are caught first, or their JSON record would pass for text.
    return failed() ? "" : json::plain(to_json());
}

Json Reply::to_json() const {
    // Once text and JSON are ruled out, only a failure is left, so failure() is not null below.
    if (text()) return *text();
    if (json()) return *json();
    Json record = {{"_gemini_error", true}};
    if (failure()->needs_key) record["_needs_key"] = true;
    record["_msg"] = failure()->message;
    return record;
}

std::string cut_off_message(std::string_view provider, int limit) {
    return fmt::format(
        "The reply from {} was cut off at its limit of {} tokens, even after one more try with "
        "more room.",
        provider, limit);
}

}  // namespace velmora::inference
