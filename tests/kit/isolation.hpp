#pragma once

namespace velmora::kit {

/// A developer's own keys, addresses and settings must never reach a test. Call it first in `main`.
void forget_developers_environment();

}  // namespace velmora::kit
