#include "physics/signed_laplacian.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <span>
#include <unordered_set>

namespace velmora::physics {
namespace {

std::uint64_t pair_key(std::size_t a, std::size_t b) {
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

}  // namespace

SignedLaplacian::SignedLaplacian(std::size_t leaves, const std::vector<EndWeight>& furthers,
                                 const std::vector<Conflict>& conflicts)
    : leaves_(leaves),
      row_start_(leaves + 1, 0),
      own_squares_(leaves, 0.0),
      conflicts_(conflicts),
      diagonal_(leaves, 0.0) {
    build_rows(furthers);
    build_columns();
    largest_ = largest_entry();
    scale_ = largest_ > 0.0 ? 1.0 / largest_ : 1.0;
    const auto degrees = unscaled_degrees();
    for (std::size_t a = 0; a < leaves_; ++a) {
        const double degree = degrees[a] * scale_;
        const double self = cohesion(a, a) * scale_;
        diagonal_[a] = degree + own_squares_[a] * scale_;
        bound_ = std::max(bound_, std::abs(degree - self) + degree - std::abs(self));
    }
}

void SignedLaplacian::build_rows(std::vector<EndWeight> furthers) {
    std::ranges::sort(furthers, {},
                      [](const EndWeight& link) { return std::pair(link.leaf, link.end); });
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

void SignedLaplacian::build_columns() {
    column_start_.assign(ends_ + 1, 0);
    for (const auto& link : links_) ++column_start_[link.end + 1];
    for (std::size_t e = 0; e < ends_; ++e) column_start_[e + 1] += column_start_[e];
    column_links_.resize(links_.size());
    auto next = column_start_;
    for (std::size_t a = 0; a < leaves_; ++a) {
        for (const auto& link : row(a)) column_links_[next[link.end]++] = {a, link.weight};
    }
}

std::span<const SignedLaplacian::Member> SignedLaplacian::column(std::size_t end) const {
    return {column_links_.data() + column_start_[end],
            column_links_.data() + column_start_[end + 1]};
}

std::span<const SignedLaplacian::Link> SignedLaplacian::row(std::size_t a) const {
    return {links_.data() + row_start_[a], links_.data() + row_start_[a + 1]};
}

double SignedLaplacian::cohesion(std::size_t a, std::size_t b) const {
    const auto first = row(a);
    const auto second = row(b);
    double sum = 0.0;
    for (auto p = first.begin(), q = second.begin(); p != first.end() && q != second.end();) {
        if (p->end < q->end) {
            ++p;
        } else if (q->end < p->end) {
            ++q;
        } else {
            sum += (p++)->weight * (q++)->weight;
        }
    }
    return a == b ? sum - own_squares_[a] : sum;
}

double SignedLaplacian::largest_entry() const {
    double largest = largest_pull_between_unopposed();
    for (std::size_t a = 0; a < leaves_; ++a) largest = std::max(largest, std::abs(cohesion(a, a)));
    for (const auto& conflict : conflicts_) {
        largest = std::max(largest, std::abs(cohesion(conflict.a, conflict.b) - conflict.weight));
    }
    return largest;
}

/// Exact, though it does not try every Leaf: a Leaf's products are at most the sum, over its
/// links, of its weight times the largest weight of any other Leaf on that end, so with the largest
/// such bound first the search stops once the bounds fall below the largest product found.
double SignedLaplacian::largest_pull_between_unopposed() const {
    struct Heaviest {
        double first = 0.0;
        double second = 0.0;
        std::size_t leaf = 0;
    };
    std::vector<Heaviest> heaviest(ends_);
    for (std::size_t a = 0; a < leaves_; ++a) {
        for (const auto& link : row(a)) {
            auto& end = heaviest[link.end];
            const double weight = std::abs(link.weight);
            if (weight > end.first) {
                end = {weight, end.first, a};
            } else {
                end.second = std::max(end.second, weight);
            }
        }
    }
    std::vector<double> bounds(leaves_, 0.0);
    for (std::size_t a = 0; a < leaves_; ++a) {
        for (const auto& link : row(a)) {
            const auto& end = heaviest[link.end];
            bounds[a] += std::abs(link.weight) * (end.leaf == a ? end.second : end.first);
        }
    }
    std::vector<std::size_t> order(leaves_);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, std::ranges::greater{},
                             [&](std::size_t a) { return bounds[a]; });

    std::unordered_set<std::uint64_t> opposed;
    for (const auto& conflict : conflicts_) opposed.insert(pair_key(conflict.a, conflict.b));
    Pulls pulls(leaves_);
    double largest = 0.0;
    for (const auto a : order) {
        if (bounds[a] <= largest) break;
        gather_pulls(a, pulls);
        for (const auto b : pulls.partners) {
            if (!opposed.contains(pair_key(a, b)))
                largest = std::max(largest, std::abs(pulls.sums[b]));
        }
        pulls.clear();
    }
    return largest;
}

void SignedLaplacian::gather_pulls(std::size_t a, Pulls& pulls) const {
    for (const auto& link : row(a)) {
        for (const auto& [b, weight] : column(link.end)) {
            if (b == a) continue;
            if (!pulls.met[b]) pulls.partners.push_back(b);
            pulls.met[b] = true;
            pulls.sums[b] += link.weight * weight;
        }
    }
}

void SignedLaplacian::Pulls::clear() {
    for (const auto b : partners) {
        sums[b] = 0.0;
        met[b] = false;
    }
    partners.clear();
}

/// Where both rows are free of negative weights, their product is too, and its magnitude is
/// summed for all such partners at once from the ends' totals; the products with other rows, and
/// those of the hindering pairs, are worked out one by one.
std::vector<double> SignedLaplacian::unscaled_degrees() const {
    std::vector<double> totals(ends_, 0.0);
    for (std::size_t a = 0; a < leaves_; ++a) {
        if (mixed(a)) continue;
        for (const auto& link : row(a)) totals[link.end] += link.weight;
    }
    std::vector<double> degrees(leaves_, 0.0);
    for (std::size_t a = 0; a < leaves_; ++a) {
        const double self = cohesion(a, a);
        degrees[a] = std::abs(self);
        if (mixed(a)) continue;
        for (const auto& link : row(a)) degrees[a] += link.weight * totals[link.end];
        degrees[a] -= self + own_squares_[a];
    }
    add_mixed_pulls(degrees);
    for (const auto& conflict : conflicts_) {
        const double pull = cohesion(conflict.a, conflict.b);
        const double change = std::abs(pull - conflict.weight) - std::abs(pull);
        degrees[conflict.a] += change;
        degrees[conflict.b] += change;
    }
    return degrees;
}

bool SignedLaplacian::mixed(std::size_t a) const {
    return std::ranges::any_of(row(a), [](const Link& link) { return link.weight < 0.0; });
}

void SignedLaplacian::add_mixed_pulls(std::vector<double>& degrees) const {
    Pulls pulls(leaves_);
    for (std::size_t b = 0; b < leaves_; ++b) {
        if (!mixed(b)) continue;
        gather_pulls(b, pulls);
        for (const auto a : pulls.partners) {
            const double pull = std::abs(pulls.sums[a]);
            degrees[b] += pull;
            if (!mixed(a)) degrees[a] += pull;
        }
        pulls.clear();
    }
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
