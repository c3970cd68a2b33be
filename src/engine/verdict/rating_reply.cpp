/*
 * Reads a model's JSON reply into ratings and narrows them to the ends that a track rates.
 * read_ratings checks the shape only: one item or severity of the wrong type fails the whole
 * reply, while an unknown id or severity word passes through for the caller to judge. Ids are put
 * in upper case here, so ratings_on_track can compare them whatever case the model used.
 */
#include "engine/verdict/rating_reply.hpp"

#include "engine/foundation/ratings.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

std::string normalised(const json::Field& field) {
    return text::upper(text::trim(field.text_or()));
}

std::optional<std::string> if_given(const json::Field& field) {
    if (!field.given()) return std::nullopt;
    return field.plain_or();
}

}  // namespace

Result<std::vector<Rating>> read_ratings(const Json& reply) {
    const auto impacts = json::field(reply, "impacts");
    if (!impacts.absent() && !impacts.value().is_array()) return Failure{"'impacts' is not a list"};

    std::vector<Rating> ratings;
    for (const auto& item : impacts.items()) {
        if (!item.is_object()) return Failure{"a rating is not a map"};
        const auto severity = json::field(item, "severity");
        // A missing severity is let through and leaves an empty word; one of another type, such as
        // a number, is a failure.
        if (!severity.absent() && !severity.text()) return Failure{"a severity is not a text"};
        ratings.push_back({.id = normalised(json::field(item, "id")),
                           .word = normalised(severity),
                           .reason = if_given(json::field(item, "reason")),
                           .revision_note = if_given(json::field(item, "revision_note"))});
    }
    return ratings;
}

std::vector<Rating> ratings_on_track(const std::vector<Rating>& ratings, Track track) {
    return lists::filter(ratings, [&](const Rating& rating) {
        return lists::contains(rated_end_ids(track), rating.id);
    });
}

}  // namespace velmora::engine::verdict
