#include "engine/verdict/completeness.hpp"

#include <algorithm>

#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {

bool is_maxim_teleologically_complete(bool maxim_complete, std::string_view proposed_end) {
    // Not \b: PENDING_ANALYSIS is a placeholder, and "spending" is none.
    static const Regex PLACEHOLDER(R"((?<!\p{L})(?:PENDING|UNKNOWN)(?!\p{L}))");
    if (!maxim_complete || PLACEHOLDER.found_in(text::upper(proposed_end))) return false;
    return std::ranges::count_if(text::decode(proposed_end), text::is_word_character) >= 3;
}

}  // namespace velmora::engine::verdict
