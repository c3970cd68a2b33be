#pragma once

#include "engine/phases/packet.hpp"
#include "support/json.hpp"

namespace velmora::engine::phases {

/// Without the items by which a model says "nothing": the empty text, "none" and "null".
Texts scrub(const Texts& items);

/// The text of each item of a model's list that is not empty, zero, false or null.
Texts present_items(json::Field list);

}  // namespace velmora::engine::phases
