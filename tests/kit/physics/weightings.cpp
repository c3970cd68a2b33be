/*
 * Draws Leaves with weighted links to ends, and then the conflicts between Leaves. One seeded
 * generator serves all draws in turn, so an added or moved draw changes what follows it for the
 * same seed.
 */
#include "kit/physics/weightings.hpp"

#include <algorithm>
#include <random>

namespace velmora::kit {
namespace {

class Draw {
public:
    explicit Draw(unsigned seed) : random_(seed) {}

    // `count` must be at least 1, since 0 - 1 would wrap round.
    std::size_t below(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
    }
    double between(double low, double high) {
        return std::uniform_real_distribution(low, high)(random_);
    }

    double weight(Weighting weighting) {
        switch (weighting) {
            case Weighting::Uniform: return 0.5;
            case Weighting::TwoLevels: return 0.01;
            case Weighting::Drawn:
            case Weighting::OneNegative: return between(0.1, 1.0);
        }
        return 0.0;
    }

    std::vector<std::size_t> ends(const Drawing& drawing) {
        std::vector<std::size_t> chosen;
        // With 16 ends and at most 3 links, this gives 1 to 3. The smaller of the two limits keeps
        // the loop finite, as it looks for that many different ends.
        for (auto count = 1 + below(std::min(drawing.most_ends, drawing.ends));
             chosen.size() < count;) {
            const auto end = below(drawing.ends);
            if (std::ranges::find(chosen, end) == chosen.end()) chosen.push_back(end);
        }
        return chosen;
    }

private:
    std::mt19937 random_;
};

}  // namespace

WeightedLeaves weighted_leaves(const Drawing& drawing) {
    const auto [weighting, leaves, ends, most_ends, seed] = drawing;
    Draw draw(seed);
    WeightedLeaves drawn{.leaves = leaves};
    for (std::size_t leaf = 0; leaf < leaves; ++leaf) {
        const auto first = drawn.furthers.size();
        for (const auto end : draw.ends(drawing))
            drawn.furthers.push_back({leaf, end, draw.weight(weighting)});
        // Picks among this Leaf's own links: if they sit at 5 to 7, `first` is 5 and the draw
        // gives 0 to 2. It is made for every weighting, so Drawn and OneNegative differ only in
        // signs for the same seed.
        auto& marked = drawn.furthers[first + draw.below(drawn.furthers.size() - first)];
        if (weighting == Weighting::OneNegative) marked.weight = -marked.weight;
        if (weighting == Weighting::TwoLevels) marked.weight = 1.0;
    }
    for (std::size_t k = 0; k < leaves / 10 && leaves > 1; ++k) {
        const auto a = draw.below(leaves);
        // The step from `a` is 1 to leaves - 1, so `b` is never `a`. With 20 Leaves, a = 18 and a
        // draw of 4, b is 23 % 20 = 3, stored as the pair 3, 18.
        const auto b = (a + 1 + draw.below(leaves - 1)) % leaves;
        drawn.conflicts.push_back({std::min(a, b), std::max(a, b), draw.between(0.1, 1.0)});
    }
    // Sorting puts repeated pairs side by side, which `unique` needs. A pair drawn twice is kept
    // once.
    std::ranges::sort(drawn.conflicts, {}, [](const auto& c) { return std::pair(c.a, c.b); });
    const auto repeated =
        std::ranges::unique(drawn.conflicts, {}, [](const auto& c) { return std::pair(c.a, c.b); });
    drawn.conflicts.erase(repeated.begin(), repeated.end());
    return drawn;
}

std::string_view describe(Weighting weighting) {
    switch (weighting) {
        case Weighting::Uniform: return "all 0.5";
        case Weighting::Drawn: return "drawn between 0.1 and 1";
        case Weighting::OneNegative: return "one negative link each";
        case Weighting::TwoLevels: return "weights 1 and 0.01";
    }
    return "";
}

}  // namespace velmora::kit
