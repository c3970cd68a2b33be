/*
 * Turns the id of an end into the label that a given style asks for, by cutting prefixes and
 * changing case; text without a known prefix goes through the same steps.
 */
#include "engine/foundation/end_labels.hpp"

#include <stdexcept>

#include "physics/end_names.hpp"
#include "physics/ends.hpp"

namespace velmora::engine {

std::string end_label(std::string_view id, LabelStyle style) {
    auto bare = text::replace(id, physics::BOUGH_PREFIX, "");
    switch (style) {
        case LabelStyle::Words: return physics::tiered_end_name(id);
        case LabelStyle::Pillar:
            return physics::tiered_end_name(text::replace(id, physics::ROOT_PREFIX, ""));
        case LabelStyle::Title: return text::title(bare);
        case LabelStyle::Capitalised: return text::capitalize(bare);
        case LabelStyle::Bare: return bare;
        case LabelStyle::BoughOrId:
            return physics::is_bough(id) ? text::title(bare) : std::string(id);
    }
    // Reached only by a value outside the enumeration, as each style returns above.
    throw std::logic_error("a label style has no rule");
}

std::string bough_id_list() {
    return text::join(physics::BOUGH_IDS, ", ");
}

}  // namespace velmora::engine
