#include "physics/end_names.hpp"

#include "physics/ends.hpp"
#include "support/text.hpp"

namespace velmora::physics {

std::string tiered_end_name(std::string_view end_id) {
    return text::title(text::replace(text::replace(end_id, BOUGH_PREFIX, ""), "_", " "));
}

std::string domain_name(std::string_view end_id) {
    const auto* end = find_end(end_id);
    return end ? text::after(end->name, ": ") : std::string(end_id);
}

}  // namespace velmora::physics
