#include "physics/signed_laplacian.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <unordered_set>

#include "physics/shared_ends.hpp"

namespace velmora::physics {
namespace {

std::uint64_t pair_key(std::size_t a, std::size_t b) {
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

/// The power of two that the weights are divided by, and the hindrances by its square, so that
/// their products stay far inside the range of doubles: 0 for weights of everyday sizes, which are
/// then taken as given. Either way the Laplacian, scaled by its largest entry, is the same.
int range_exponent(const std::vector<EndWeight>& furthers,
                   const std::vector<Hindrance>& conflicts) {
    constexpr int EVERYDAY = 256;
    double largest = 0.0;
    for (const auto& link : furthers) largest = std::max(largest, std::abs(link.weight));
    for (const auto& conflict : conflicts)
        largest = std::max(largest, std::sqrt(std::abs(conflict.weight)));
    int exponent = 0;
    std::frexp(largest, &exponent);
    return std::abs(exponent) < EVERYDAY ? 0 : exponent;
}

}  // namespace

SignedLaplacian::SignedLaplacian(std::size_t leaves, const std::vector<EndWeight>& furthers,
                                 const std::vector<Hindrance>& conflicts)
    : leaves_(leaves),
      row_start_(leaves + 1, 0),
      own_squares_(leaves, 0.0),
      conflicts_(conflicts),
      diagonal_(leaves, 0.0) {
    const int exponent = range_exponent(furthers, conflicts);
    for (auto& conflict : conflicts_) conflict.weight = std::ldexp(conflict.weight, -2 * exponent);
    build_rows(furthers, exponent);
    LeafBoxes boxes(row_start_, links_, ends_);
    largest_ = largest_entry(boxes);
    scale_ = largest_ > 0.0 ? 1.0 / largest_ : 1.0;
    const auto degrees = unscaled_degrees(boxes);
    visits_ += boxes.visits();
    for (std::size_t a = 0; a < leaves_; ++a) {
        const double degree = degrees[a] * scale_;
        const double self = cohesion(a, a) * scale_;
        diagonal_[a] = degree + own_squares_[a] * scale_;
        bound_ = std::max(bound_, std::abs(degree - self) + degree - std::abs(self));
    }
}

void SignedLaplacian::build_rows(std::vector<EndWeight> furthers, int exponent) {
    std::ranges::sort(furthers, {},
                      [](const EndWeight& link) { return std::pair(link.leaf, link.end); });
    for (auto& link : furthers) link.weight = std::ldexp(link.weight, -exponent);
    for (std::size_t k = 0; k < furthers.size(); ++k) {
        const auto& link = furthers[k];
        own_squares_[link.leaf] += link.weight * link.weight;
        ends_ = std::max(ends_, link.end + 1);
        if (k > 0 && furthers[k - 1].leaf == link.leaf && furthers[k - 1].end == link.end) {
            links_.back().weight += link.weight;
        } else {
            links_.push_back({link.end, link.weight});
        }
        row_start_[link.leaf + 1] = links_.size();
    }
    for (std::size_t a = 1; a <= leaves_; ++a)
        row_start_[a] = std::max(row_start_[a], row_start_[a - 1]);
}

std::span<const EndLink> SignedLaplacian::row(std::size_t a) const {
    return {links_.data() + row_start_[a], links_.data() + row_start_[a + 1]};
}

double SignedLaplacian::cohesion(std::size_t a, std::size_t b) const {
    const double sum = row_product(row(a), row(b));
    return a == b ? sum - own_squares_[a] : sum;
}

double SignedLaplacian::largest_entry(LeafBoxes& boxes) const {
    double largest = largest_pull_between_unopposed(boxes);
    for (std::size_t a = 0; a < leaves_; ++a) largest = std::max(largest, std::abs(cohesion(a, a)));
    for (const auto& conflict : conflicts_) {
        largest = std::max(largest, std::abs(cohesion(conflict.a, conflict.b) - conflict.weight));
    }
    return largest;
}

/// Exact, though it does not try every pair: with the longest rows first, no later pair can pull
/// harder than the square of the row that is next, and within a search the boxes that cannot
/// beat the largest pull found stay closed.
double SignedLaplacian::largest_pull_between_unopposed(LeafBoxes& boxes) const {
    std::vector<double> squares(leaves_);
    for (std::size_t a = 0; a < leaves_; ++a) squares[a] = square(a);
    std::vector<std::size_t> order(leaves_);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, std::ranges::greater{},
                             [&](std::size_t a) { return squares[a]; });

    std::unordered_set<std::uint64_t> opposed;
    for (const auto& conflict : conflicts_) opposed.insert(pair_key(conflict.a, conflict.b));
    const auto unopposed = [&](std::size_t a, std::size_t b) {
        return !opposed.contains(pair_key(a, b));
    };
    double largest = 0.0;
    for (const auto a : order) {
        if (squares[a] <= largest) break;
        largest = boxes.largest_product(a, largest, unopposed);
    }
    return largest;
}

/// A Leaf's products with all the others, its own row's taken out, and the hindering pairs' made
/// good one by one.
std::vector<double> SignedLaplacian::unscaled_degrees(LeafBoxes& boxes) {
    std::vector<double> degrees(leaves_, 0.0);
    std::vector<std::size_t> unsettled;
    for (std::size_t a = 0; a < leaves_; ++a) {
        if (const auto sum = boxes.one_signed_sum(a)) {
            degrees[a] = std::abs(cohesion(a, a)) + *sum - square(a);
        } else {
            unsettled.push_back(a);
        }
    }
    if (!unsettled.empty()) add_signed_pulls(boxes, unsettled, degrees);
    for (const auto& conflict : conflicts_) {
        const double pull = cohesion(conflict.a, conflict.b);
        const double change = std::abs(pull - conflict.weight) - std::abs(pull);
        degrees[conflict.a] += change;
        degrees[conflict.b] += change;
    }
    return degrees;
}

/// A Leaf with few ends sums its products by the ends it shares with the others of few ends, and
/// through the boxes with those of many.
void SignedLaplacian::add_signed_pulls(LeafBoxes& boxes, std::span<const std::size_t> leaves,
                                       std::vector<double>& degrees) {
    const SharedEnds shared(row_start_, links_);
    LeafBoxes wide(row_start_, links_, ends_, shared.wide());
    for (const auto a : leaves) {
        const double sum =
            shared.holds(a) ? shared.absolute_sum(a) + wide.absolute_sum(a) : boxes.absolute_sum(a);
        degrees[a] = std::abs(cohesion(a, a)) + sum - square(a);
    }
    visits_ += shared.visits() + wide.visits();
}

void SignedLaplacian::perform_op(const double* in, double* out) const {
    std::vector<double> through(ends_, 0.0);
    for (std::size_t a = 0; a < leaves_; ++a) {
        for (const auto& link : row(a)) through[link.end] += link.weight * in[a];
    }
    for (std::size_t a = 0; a < leaves_; ++a) {
        double pull = 0.0;
        for (const auto& link : row(a)) pull += link.weight * through[link.end];
        out[a] = diagonal_[a] * in[a] - pull * scale_;
    }
    for (const auto& conflict : conflicts_) {
        out[conflict.a] += conflict.weight * scale_ * in[conflict.b];
        out[conflict.b] += conflict.weight * scale_ * in[conflict.a];
    }
}

}  // namespace velmora::physics
