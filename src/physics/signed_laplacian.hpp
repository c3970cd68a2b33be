#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "physics/leaf_boxes.hpp"

/// The signed Laplacian of the Leaves, applied without being formed. Two Leaves that further the
/// same end pull together by the product of their weights, once for each end they share, and a
/// hindering pair pushes apart by its weight; the adjacency is scaled so that its largest entry in
/// magnitude is 1, and each Leaf's degree is the sum of the magnitudes of its row. The pulls are
/// the Leaves × ends matrix times its transpose, so memory and each product are linear in the
/// Leaves and their links, where the matrix itself would be square in the Leaves. Building it,
/// which needs the largest entry and the degrees, sets each Leaf against boxes of the others and
/// against the Leaves that share some of its ends (`LeafBoxes`, `SharedEnds`) rather than against
/// each of them, so that it costs a few visits per link for weights of any signs. Where Leaves
/// share three or more ends with products of both signs there, or further more than four ends with
/// signs that differ, the sign of each product depends on all its terms, and visits can approach
/// one per pair.
namespace velmora::physics {

/// A Leaf's link to an end, by their positions. A Leaf may link the same end more than once.
struct EndWeight {
    std::size_t leaf = 0;
    std::size_t end = 0;
    double weight = 0.0;
};

/// Two different Leaves that hinder each other, each pair once.
struct Hindrance {
    std::size_t a = 0;
    std::size_t b = 0;
    double weight = 0.0;
};

class SignedLaplacian {
public:
    /// For the eigen-solver.
    using Scalar = double;

    /// Positions are below `leaves`, the ends are numbered from 0, and every weight is finite, of
    /// whatever size.
    SignedLaplacian(std::size_t leaves, const std::vector<EndWeight>& furthers,
                    const std::vector<Hindrance>& conflicts);

    std::ptrdiff_t rows() const { return static_cast<std::ptrdiff_t>(leaves_); }
    std::ptrdiff_t cols() const { return rows(); }

    /// `out` = L `in`, each of `rows()` values.
    void perform_op(const double* in, double* out) const;

    /// False when no two Leaves pull or push at all: the Laplacian is then zero.
    bool linked() const { return largest_ > 0.0; }
    /// No eigenvalue exceeds it.
    double bound() const { return bound_; }
    /// How many times, while it was built, the links of one Leaf were set against those of another
    /// Leaf or against the totals of a group of Leaves: its cost, apart from that of sorting.
    std::size_t visits() const { return visits_; }

private:
    void build_rows(std::vector<EndWeight> furthers, int exponent);
    std::span<const EndLink> row(std::size_t a) const;
    /// Off the diagonal, the sum of the products of the two rows; on it, the products of a Leaf's
    /// distinct links to the same end, each pair both ways.
    double cohesion(std::size_t a, std::size_t b) const;
    /// The sum of the squares of a row.
    double square(std::size_t a) const { return row_product(row(a), row(a)); }
    double largest_entry(LeafBoxes& boxes) const;
    double largest_pull_between_unopposed(LeafBoxes& boxes) const;
    std::vector<double> unscaled_degrees(LeafBoxes& boxes);
    void add_signed_pulls(LeafBoxes& boxes, std::span<const std::size_t> leaves,
                          std::vector<double>& degrees);

    std::size_t leaves_;
    std::size_t ends_ = 0;
    /// The rows of the Leaves × ends matrix, each sorted by end with repeated links summed.
    std::vector<std::size_t> row_start_;
    std::vector<EndLink> links_;
    /// Per Leaf, the sum of the squares of its links' weights, as given up to a power of two.
    std::vector<double> own_squares_;
    std::vector<Hindrance> conflicts_;
    double largest_ = 0.0;
    double scale_ = 1.0;
    /// Per Leaf, what multiplies its own value: its degree less its diagonal, both scaled.
    std::vector<double> diagonal_;
    double bound_ = 0.0;
    std::size_t visits_ = 0;
};

}  // namespace velmora::physics
