#pragma once

#include <atomic>
#include <cstddef>
#include <future>
#include <vector>

namespace velmora::kit {

/// How many services or programs a test runs side by side, on a machine that others share. A
/// service that holds ten graphs takes 2 to 3 GB, a little more under the address sanitizer and up
/// to 12 GB under the thread sanitizer.
#if defined(__SANITIZE_THREAD__)
inline constexpr int LANES = 1;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int LANES = 2;
#else
inline constexpr int LANES = 4;
#endif

/// Calls `walk(0)` to `walk(count - 1)`, `LANES` at a time, and then throws the first exception
/// that a lane ended with; that lane's later walks are not made.
template <class Walk>
void in_lanes(std::size_t count, const Walk& walk) {
    std::atomic<std::size_t> next = 0;
    const auto lane = [&] {
        for (std::size_t k; (k = next++) < count;) walk(k);
    };
    std::vector<std::future<void>> lanes;
    for (int n = 0; n < LANES; ++n) lanes.push_back(std::async(std::launch::async, lane));
    for (auto& each : lanes) each.wait();
    for (auto& each : lanes) each.get();
}

}  // namespace velmora::kit
