#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace velmora::bench {

template <class Work>
double milliseconds_of(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

/// What something cost us, and the least that it could have cost.
struct Figure {
    double ours = 0;
    double floor = 0;
};

/// The medians of `rounds` figures, after one more that warms the caches. A round measures both of
/// its sides, so that a busy machine slows them alike.
template <class Round>
Figure median_of(int rounds, Round&& round) {
    round();
    std::vector<Figure> figures(rounds);
    std::ranges::generate(figures, round);
    const auto median = [&](double Figure::*side) {
        const auto middle = figures.begin() + rounds / 2;
        std::ranges::nth_element(figures, middle, {}, side);
        return *middle.*side;
    };
    return {median(&Figure::ours), median(&Figure::floor)};
}

}  // namespace velmora::bench
