/*
 * Reads a request's body, turns query and form text into JSON values for the record decoder, and
 * gathers whatever does not fit. The header's templates call these helpers while they read each
 * parameter. A misfit is noted and reading goes on, so one 422 can name several, and `require_fit`
 * belongs after the last read.
 */
#include "http/arguments.hpp"

#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

constexpr std::size_t MOST_MISFITS_REPORTED = 100;

}  // namespace

void ArgumentReader::require_fit() const {
    if (!misfits_.empty()) throw HttpError(422, misfits_);
}

std::optional<Json> ArgumentReader::parse_body(Need need) {
    // An empty body becomes null, so it ends like a literal `null`: reported when the body is
    // required, otherwise leaving the defaults.
    auto body = request_.body.empty() ? Json() : json::parse(text::repair_utf8(request_.body));
    if (!body) {
        report({"body"}, {.kind = "json_invalid", .message = "JSON decode error"});
        return std::nullopt;
    }
    if (!body->is_null()) return std::move(*body);
    if (need == Need::Required) report_missing({"body"});
    return std::nullopt;
}

void ArgumentReader::report(const Place& place, const json::Mismatch& mismatch) {
    // Further misfits are dropped, but the list stays non-empty, so `require_fit` still throws.
    if (misfits_.size() == MOST_MISFITS_REPORTED) return;
    auto location = place;
    lists::append(location, mismatch.path);
    misfits_.push_back({{"loc", location}, {"msg", mismatch.message}, {"type", mismatch.kind}});
}

void ArgumentReader::report_missing(const Place& place) {
    report(place, {.kind = "missing", .message = "Field required"});
}

Json ArgumentReader::spelt_boolean(const std::string& text) {
    const auto word = text::lower(text);
    if (text::equals_any(word, {"true", "1"})) return true;
    if (text::equals_any(word, {"false", "0"})) return false;
    return text;
}

Json ArgumentReader::spelt_number(const std::string& text) {
    // Integers are tried first, so "3" stays an integer instead of becoming a real.
    if (const auto integer = numbers::parse_integer(text)) return *integer;
    if (const auto real = numbers::parse_real(text)) return *real;
    return text;
}

}  // namespace velmora::http
