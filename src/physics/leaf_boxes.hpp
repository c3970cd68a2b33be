#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

/// The Leaves as points with one coordinate per end, their weight on it, held in nested boxes.
/// What one Leaf's products with all the others add up to, or the largest of them, is then worked
/// out from the corners and totals of whole boxes wherever the sign of its products is the same
/// across a box, and Leaf by Leaf only in the boxes where it changes. Boxes are split by sign
/// before size, so for weights of one sign every box has one from the start. A box is split the
/// first time that a Leaf needs to look into it, so building costs no more than the looking.
namespace velmora::physics {

/// A Leaf's summed weight on one end.
struct EndLink {
    std::size_t end = 0;
    double weight = 0.0;
};

/// The product of two rows of links, each sorted by end with each end once.
double row_product(std::span<const EndLink> first, std::span<const EndLink> second);

class LeafBoxes {
public:
    /// Leaf a's links are `links[row_start[a]]` up to `links[row_start[a + 1]]`, sorted by end with
    /// each end once; ends are below `ends`. Both spans must outlive the boxes.
    LeafBoxes(std::span<const std::size_t> row_start, std::span<const EndLink> links,
              std::size_t ends);
    /// Of only those Leaves, by the same links.
    LeafBoxes(std::span<const std::size_t> row_start, std::span<const EndLink> links,
              std::size_t ends, std::vector<std::size_t> leaves);

    /// The sum over every Leaf b in the boxes, `a` included, of |a · b|.
    double absolute_sum(std::size_t a);
    /// The same, but only when all those products have one sign.
    std::optional<double> one_signed_sum(std::size_t a) const;

    /// Whether the product of two different Leaves counts towards the largest.
    using Counts = std::function<bool(std::size_t, std::size_t)>;
    /// The largest |a · b| over the Leaves b other than `a` that `counts`, or `floor` when none is
    /// larger; the boxes whose corners cannot beat `floor` are not opened.
    double largest_product(std::size_t a, double floor, const Counts& counts);

    /// Boxes and Leaves that a Leaf has been set against so far.
    std::size_t visits() const { return visits_; }

private:
    struct Node {
        std::size_t begin;
        std::size_t end;
        /// The first of its two halves; 0 for a box that is not split.
        std::size_t halves = 0;
        /// Whether it has been split where it can be.
        bool opened = false;
    };
    struct Range {
        double low;
        double high;
    };

    /// The first half of a box, split when it is first asked for; 0 for one that is not split.
    std::size_t halves(std::size_t node);
    std::span<const EndLink> row(std::size_t a) const;
    double coordinate(std::size_t a, std::size_t end) const;
    /// Works out the corners and totals of the box last added.
    void frame(std::size_t node);
    void split(std::size_t node);
    std::size_t split_by_sign(std::size_t node);
    std::size_t split_by_size(std::size_t node);
    /// Puts the box's Leaves whose weight on `end` passes `first` first; gives where the others
    /// begin.
    std::size_t partition(const Node& node, std::size_t end,
                          const std::function<bool(double)>& first);
    Range range(std::size_t a, std::size_t node) const;
    double total(std::size_t a, std::size_t node) const;
    double product(std::size_t a, std::size_t b) const;

    std::span<const std::size_t> row_start_;
    std::span<const EndLink> links_;
    std::size_t ends_;
    std::size_t bucket_;
    /// The Leaves, each box's a stretch of them.
    std::vector<std::size_t> order_;
    std::vector<Node> nodes_;
    /// Per box and end: the least and largest weight of its Leaves, 0 counting for a Leaf without
    /// a link to it, and their sum.
    std::vector<double> low_;
    std::vector<double> high_;
    std::vector<double> sum_;
    mutable std::size_t visits_ = 0;
};

}  // namespace velmora::physics
