/*
 * Checks the names that clients send: `required_name` refuses a blank one, has `require_printable`
 * look through its decoded characters, and trims it last.
 */
#include "web/core/access/request.hpp"

#include <algorithm>

#include "support/text.hpp"

namespace velmora::web {

void require_printable(std::string_view field, std::string_view name) {
    const auto forges = [](char32_t c) { return text::is_control(c) || text::is_bidi_control(c); };
    if (std::ranges::any_of(text::decode(name), forges)) {
        throw HttpError(
            400, fmt::format("{} cannot hold line breaks or other control characters.", field));
    }
}

std::string required_name(std::string_view name) {
    if (text::is_blank(name)) throw HttpError(400, "Name cannot be empty.");
    // Looks at the name before trimming, so a trailing line break is refused, not quietly dropped.
    require_printable("Name", name);
    return text::trim(name);
}

}  // namespace velmora::web
