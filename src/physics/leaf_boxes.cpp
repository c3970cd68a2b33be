/*
 * Answers sums and maxima over one Leaf's products by descending a binary tree of boxes. Each box
 * is a stretch of `order_`, and its corners and totals lie at its index times `ends_` in three
 * flat arrays. A query bounds a box first, settles it whole if it can, and otherwise asks for its
 * halves, which are made on demand and stored side by side. Queries thus reorder `order_`, grow
 * the arrays and count visits, so two of them must not run on the same boxes at once.
 */
#include "physics/leaf_boxes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace velmora::physics {
namespace {

/// Leaves per box that is not split: enough that the boxes' corners and totals, one value per end,
/// take no more room than the links.
constexpr std::size_t LEAST_BUCKET = 8;

std::vector<std::size_t> positions_below(std::size_t count) {
    std::vector<std::size_t> positions(count);
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    return positions;
}

}  // namespace

// Walks both rows in step, and an end found in just one of them adds nothing: {0: 2, 3: 1} and {3:
// -4, 5: 1} give -4.
double row_product(std::span<const EndLink> first, std::span<const EndLink> second) {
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
    return sum;
}

// `row_start` has one entry more than there are Leaves, so it must hold at least one, or the
// subtraction would wrap around.
LeafBoxes::LeafBoxes(std::span<const std::size_t> row_start, std::span<const EndLink> links,
                     std::size_t ends)
    : LeafBoxes(row_start, links, ends, positions_below(row_start.size() - 1)) {}

LeafBoxes::LeafBoxes(std::span<const std::size_t> row_start, std::span<const EndLink> links,
                     std::size_t ends, std::vector<std::size_t> leaves)
    : row_start_(row_start),
      links_(links),
      ends_(ends),
      bucket_(std::max(LEAST_BUCKET, ends / 4)),
      order_(std::move(leaves)) {
    // Without Leaves there is no box 0, which is why the queries test `nodes_` before they look at
    // the root.
    if (order_.empty()) return;
    nodes_.push_back({0, order_.size()});
    frame(0);
}

std::size_t LeafBoxes::halves(std::size_t node) {
    if (!nodes_[node].opened) {
        // Set even if the split fails, so that a box which cannot be split is not tried again.
        nodes_[node].opened = true;
        split(node);
    }
    // Looked up anew by index, because splitting may have moved `nodes_`. 0 can stand for no
    // halves since box 0 is the root and nobody's half.
    return nodes_[node].halves;
}

std::span<const EndLink> LeafBoxes::row(std::size_t a) const {
    return links_.subspan(row_start_[a], row_start_[a + 1] - row_start_[a]);
}

double LeafBoxes::coordinate(std::size_t a, std::size_t end) const {
    const auto links = row(a);
    const auto found = std::ranges::lower_bound(links, end, {}, &EndLink::end);
    return found != links.end() && found->end == end ? found->weight : 0.0;
}

void LeafBoxes::frame(std::size_t node) {
    const auto [begin, end, halves, opened] = nodes_[node];
    const auto first = node * ends_;
    // The arrays grow by exactly one box here, so boxes must be framed in the order they are
    // added.
    low_.resize(first + ends_, std::numeric_limits<double>::infinity());
    high_.resize(first + ends_, -std::numeric_limits<double>::infinity());
    sum_.resize(first + ends_, 0.0);
    std::vector<std::size_t> linked(ends_, 0);
    for (auto k = begin; k < end; ++k) {
        for (const auto& link : row(order_[k])) {
            low_[first + link.end] = std::min(low_[first + link.end], link.weight);
            high_[first + link.end] = std::max(high_[first + link.end], link.weight);
            sum_[first + link.end] += link.weight;
            ++linked[link.end];
        }
    }
    for (std::size_t e = 0; e < ends_; ++e) {
        // A Leaf without a link to this end has weight 0 there, which must lie within the corners:
        // weights 2 and 5 in a box of three Leaves give 0 to 5. This also replaces the infinities
        // on ends that no Leaf links to. The count is right only because a row names each end
        // once.
        if (linked[e] == end - begin) continue;
        low_[first + e] = std::min(low_[first + e], 0.0);
        high_[first + e] = std::max(high_[first + e], 0.0);
    }
}

void LeafBoxes::split(std::size_t node) {
    // A copy, since adding the halves may move `nodes_`.
    const auto box = nodes_[node];
    if (box.end - box.begin <= bucket_) return;
    auto middle = split_by_sign(node);
    // The start of the box as an answer means that signs do not divide it, so size is tried next.
    if (middle == box.begin) middle = split_by_size(node);
    if (middle == box.begin || middle == box.end) return;  // all its Leaves are the same point
    // The index that the first half is about to get; the second follows directly, and callers rely
    // on finding it at the first plus one.
    nodes_[node].halves = nodes_.size();
    nodes_.push_back({box.begin, middle});
    frame(nodes_.size() - 1);
    nodes_.push_back({middle, box.end});
    frame(nodes_.size() - 1);
}

/// Negative weights on the end where that splits the box most evenly go first.
std::size_t LeafBoxes::split_by_sign(std::size_t at) {
    const auto& node = nodes_[at];
    const auto lows = std::span(low_).subspan(at * ends_, ends_);
    if (std::ranges::none_of(lows, [](double low) { return low < 0.0; })) return node.begin;
    std::vector<std::size_t> negative(ends_, 0);
    for (auto k = node.begin; k < node.end; ++k) {
        for (const auto& link : row(order_[k])) negative[link.end] += link.weight < 0.0 ? 1 : 0;
    }
    const auto size = node.end - node.begin;
    // The size of the smaller part: of 10 Leaves, 3 negative ones score 3 and 5 score 5, while 10
    // score 0 because that end has one sign already.
    const auto evenness = [&](std::size_t e) { return std::min(negative[e], size - negative[e]); };
    std::vector<std::size_t> ends(ends_);
    std::iota(ends.begin(), ends.end(), std::size_t{0});
    const auto chosen = std::ranges::max_element(ends, {}, evenness);
    if (chosen == ends.end() || evenness(*chosen) == 0) return node.begin;
    return partition(node, *chosen, [](double weight) { return weight < 0.0; });
}

/// At the middle weight of the end along which the box is longest.
std::size_t LeafBoxes::split_by_size(std::size_t at) {
    const auto& node = nodes_[at];
    const auto box = at * ends_;
    std::size_t longest = 0;
    for (std::size_t e = 1; e < ends_; ++e) {
        if (high_[box + e] - low_[box + e] > high_[box + longest] - low_[box + longest])
            longest = e;
    }
    // The longest side has no length, so all Leaves of the box coincide.
    if (ends_ == 0 || high_[box + longest] <= low_[box + longest]) return node.begin;
    std::vector<double> weights;
    for (auto k = node.begin; k < node.end; ++k) weights.push_back(coordinate(order_[k], longest));
    const auto middle = weights.begin() + static_cast<std::ptrdiff_t>(weights.size() / 2);
    std::ranges::nth_element(weights, middle);
    const double pivot = *middle;
    // If the middle weight is also the least, a strict comparison would leave the first half
    // empty. For 1, 1, 1, 5 the pivot is 1, and `<=` puts the three ones first and the 5 second.
    // As the box has some length here, both halves get at least one Leaf either way.
    if (pivot <= low_[box + longest])
        return partition(node, longest, [&](double weight) { return weight <= pivot; });
    return partition(node, longest, [&](double weight) { return weight < pivot; });
}

std::size_t LeafBoxes::partition(const Node& node, std::size_t end,
                                 const std::function<bool(double)>& first) {
    // Reorders only the box's own stretch, so the stretches of other unsplit boxes stay intact.
    auto* const order = order_.data();
    const auto* const others =
        std::partition(order + node.begin, order + node.end,
                       [&](std::size_t a) { return first(coordinate(a, end)); });
    return static_cast<std::size_t>(others - order);
}

// Adds up, end by end, the least and greatest that the product could be. A negative weight swaps
// the corners: -2 against 1 to 3 gives -6 to -2. The corners may come from different Leaves, so
// the range can be wider than the real products; one sign is conclusive, a mixed range is not.
LeafBoxes::Range LeafBoxes::range(std::size_t a, std::size_t node) const {
    ++visits_;
    const auto box = node * ends_;
    Range range{0.0, 0.0};
    for (const auto& [end, weight] : row(a)) {
        const double low = weight * low_[box + end];
        const double high = weight * high_[box + end];
        range.low += std::min(low, high);
        range.high += std::max(low, high);
    }
    return range;
}

// The product with the sum of the Leaves equals the sum of the products, so one pass over a's row
// serves the whole box.
double LeafBoxes::total(std::size_t a, std::size_t node) const {
    double sum = 0.0;
    for (const auto& [end, weight] : row(a)) sum += weight * sum_[node * ends_ + end];
    return sum;
}

double LeafBoxes::product(std::size_t a, std::size_t b) const {
    ++visits_;
    return row_product(row(a), row(b));
}

/// Where every product in a box has one sign, their magnitudes sum to the product with the box's
/// total, up to that sign.
double LeafBoxes::absolute_sum(std::size_t a) {
    double sum = 0.0;
    if (nodes_.empty()) return sum;
    std::vector<std::size_t> pending{0};
    while (!pending.empty()) {
        const auto node = pending.back();
        pending.pop_back();
        const auto [low, high] = range(a, node);
        // Products 2 and 3 can be taken together as 5, but -2 and 3 would cancel to 1, so a box of
        // mixed sign has to be opened.
        if (low >= 0.0 || high <= 0.0) {
            sum += std::abs(total(a, node));
        } else if (const auto first = halves(node); first == 0) {
            for (auto k = nodes_[node].begin; k < nodes_[node].end; ++k)
                sum += std::abs(product(a, order_[k]));
        } else {
            pending.push_back(first);
            pending.push_back(first + 1);
        }
    }
    return sum;
}

// Being const it cannot split, so it judges by the root alone. No value means that the signs may
// differ, not that they do.
std::optional<double> LeafBoxes::one_signed_sum(std::size_t a) const {
    if (nodes_.empty()) return 0.0;
    const auto [low, high] = range(a, 0);
    if (low >= 0.0 || high <= 0.0) return std::abs(total(a, 0));
    return std::nullopt;
}

double LeafBoxes::largest_product(std::size_t a, double floor, const Counts& counts) {
    const auto bound = [&](std::size_t node) {
        const auto [low, high] = range(a, node);
        return std::pair(std::max(-low, high), node);
    };
    double largest = floor;
    if (nodes_.empty()) return largest;
    std::vector<std::pair<double, std::size_t>> pending{bound(0)};
    while (!pending.empty()) {
        const auto [most, node] = pending.back();
        pending.pop_back();
        // Tested when the box is taken up, because `largest` may have risen since it was put
        // aside.
        if (most <= largest) continue;
        const auto first_half = halves(node);
        if (first_half == 0) {
            for (auto k = nodes_[node].begin; k < nodes_[node].end; ++k) {
                const auto b = order_[k];
                if (b == a) continue;
                const double magnitude = std::abs(product(a, b));
                // `counts` is asked last, just for products that would win.
                if (magnitude > largest && counts(a, b)) largest = magnitude;
            }
            continue;
        }
        auto first = bound(first_half);
        auto second = bound(first_half + 1);
        // The half with the higher bound goes on top and is searched first. With bounds 3 and 9,
        // finding a 4 in the second rules out the first unopened.
        if (first.first > second.first) std::swap(first, second);
        pending.push_back(first);
        pending.push_back(second);
    }
    return largest;
}

}  // namespace velmora::physics
