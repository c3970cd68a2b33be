#pragma once

#include <string>

#include "engine/phases/packet.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {

/// Without the items by which a model says "nothing": the empty text, "none" and "null".
inline Texts scrub(const Texts& items) {
    return lists::filter(items, [](const std::string& item) {
        return !text::equals_any(text::lower(item), {"", "none", "null"});
    });
}

}  // namespace velmora::engine::phases
