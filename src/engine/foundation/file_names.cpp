/*
 * Builds the path of a data file from an outside name, replacing separators, blanks and control
 * characters, so "a/b c" becomes "a_b_c" before the suffix.
 */
#include "engine/foundation/file_names.hpp"

#include <algorithm>

#include "settings/settings.hpp"
#include "support/text.hpp"

namespace velmora::engine {

std::filesystem::path named_data_file(std::string_view name, std::string_view suffix) {
    auto safe = text::decode(name);
    std::ranges::replace_if(
        safe, [](char32_t c) { return c == U'/' || c == U' ' || text::is_control(c); }, U'_');
    return settings::data_directory() / text::encode(safe).append(suffix);
}

}  // namespace velmora::engine
