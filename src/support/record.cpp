/*
 * Holds the checks of `Decoder` that need no template. A value of the wrong type does not stop the
 * walk: `expect` notes a mismatch at the current `path_`, the target keeps what it held, and
 * reading goes on. Once the walk is over, `failure` sums up what was gathered.
 */
#include "support/record.hpp"

#include <cmath>

#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::json {

std::optional<DecodeFailure> Decoder::failure() const {
    if (mismatches_.empty()) return std::nullopt;
    const auto& first = mismatches_.front();
    // A missing "id" inside "user" reads "user.id: Field required"; a mismatch at the root has no
    // prefix.
    const auto place = first.path.empty() ? "" : text::join(first.path, ".", plain) + ": ";
    return DecodeFailure{place + first.message, mismatches_};
}

void Decoder::read_plain(const Json& value, Json& target) {
    target = value;
}

void Decoder::read_plain(const Json& value, bool& target) {
    if (expect(value.is_boolean(), "bool_type", "Input should be a valid boolean")) {
        value.get_to(target);
    }
}

void Decoder::read_plain(const Json& value, double& target) {
    // Integers count as numbers here, so 2 is read as 2.0.
    if (expect(value.is_number(), "float_type", "Input should be a valid number")) {
        value.get_to(target);
    }
}

void Decoder::read_plain(const Json& value, std::string& target) {
    if (expect(value.is_string(), "string_type", "Input should be a valid string")) {
        value.get_to(target);
    }
}

bool Decoder::expect_map(const Json& value) {
    return expect(value.is_object(), "dict_type", "Input should be a valid dictionary");
}

bool Decoder::expect_list(const Json& value) {
    return expect(value.is_array(), "list_type", "Input should be a valid list");
}

bool Decoder::expect(bool holds, std::string_view kind, std::string_view message) {
    // The path is copied, since `path_` changes as the walk moves on.
    if (!holds) mismatches_.push_back({path_, std::string(kind), std::string(message)});
    return holds;
}

std::optional<std::int64_t> Decoder::whole_number(const Json& value) {
    if (!value.is_number_float()) return Field(&value).integer();
    const auto real = value.get<double>();
    // 2.0 passes and 2.5 does not. NaN fails the first test and infinity the second, which also
    // keeps `round_to_integer` from saturating.
    if (real != std::trunc(real) || std::abs(real) >= 0x1p63) return std::nullopt;
    return numbers::round_to_integer(real);
}

void Decoder::report_missing(std::string_view key) {
    // The key joins the path just long enough for the mismatch to name the absent field.
    path_.emplace_back(key);
    expect(false, "missing", "Field required");
    path_.pop_back();
}

}  // namespace velmora::json
