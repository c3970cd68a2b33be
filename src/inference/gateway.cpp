#include "inference/gateway.hpp"

#include <atomic>

namespace velmora::inference {
namespace {

std::atomic<Wire*> replacement = nullptr;

}  // namespace

Wire& get_provider(Provider provider) {
    if (auto* wire = replacement.load()) return *wire;
    throw std::runtime_error(fmt::format("There is no wire to {}.", provider_label(provider)));
}

Wire* exchange_wire(Wire* wire) {
    return replacement.exchange(wire);
}

}  // namespace velmora::inference
