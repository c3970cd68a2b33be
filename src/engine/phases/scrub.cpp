/*
 * Cleans lists of items by dropping those that stand for nothing and, for a JSON list, turning the
 * truthy rest into plain text.
 */
#include "engine/phases/scrub.hpp"

#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {

Texts scrub(const Texts& items) {
    return lists::filter(items, [](const std::string& item) {
        return !text::equals_any(text::lower(item), {"", "none", "null"});
    });
}

Texts present_items(json::Field list) {
    return lists::map(lists::filter(list.items(), json::truthy), json::plain);
}

}  // namespace velmora::engine::phases
