#pragma once

#include <cstddef>
#include <span>
#include <vector>

/// The signed Laplacian of the Leaves, applied without being formed. Two Leaves that further the
/// same end pull together by the product of their weights, once for each end they share, and a
/// hindering pair pushes apart by its weight; the adjacency is scaled so that its largest entry in
/// magnitude is 1, and each Leaf's degree is the sum of the magnitudes of its row. The pulls are
/// the Leaves × ends matrix times its transpose, so memory and each product are linear in the
/// Leaves and their links, where the matrix itself would be square in the Leaves.
namespace velmora::physics {

/// A Leaf's link to an end, by their positions. A Leaf may link the same end more than once.
struct EndWeight {
    std::size_t leaf = 0;
    std::size_t end = 0;
    double weight = 0.0;
};

/// Two different Leaves that hinder each other, each pair once.
struct Conflict {
    std::size_t a = 0;
    std::size_t b = 0;
    double weight = 0.0;
};

class SignedLaplacian {
public:
    /// For the eigen-solver.
    using Scalar = double;

    /// Positions are below `leaves`, the ends are numbered from 0, and every weight is finite.
    SignedLaplacian(std::size_t leaves, const std::vector<EndWeight>& furthers,
                    const std::vector<Conflict>& conflicts);

    std::ptrdiff_t rows() const { return static_cast<std::ptrdiff_t>(leaves_); }
    std::ptrdiff_t cols() const { return rows(); }

    /// `out` = L `in`, each of `rows()` values.
    void perform_op(const double* in, double* out) const;

    /// False when no two Leaves pull or push at all: the Laplacian is then zero.
    bool linked() const { return largest_ > 0.0; }
    /// No eigenvalue exceeds it.
    double bound() const { return bound_; }

private:
    struct Link {
        std::size_t end;
        double weight;
    };

    struct Member {
        std::size_t leaf;
        double weight;
    };
    /// The products of one Leaf's row with those of the others that share an end with it.
    struct Pulls {
        explicit Pulls(std::size_t leaves) : sums(leaves, 0.0), met(leaves, false) {}
        void clear();

        std::vector<double> sums;
        std::vector<bool> met;
        std::vector<std::size_t> partners;
    };

    void build_rows(std::vector<EndWeight> furthers);
    void build_columns();
    std::span<const Link> row(std::size_t a) const;
    std::span<const Member> column(std::size_t end) const;
    void gather_pulls(std::size_t a, Pulls& pulls) const;
    /// Whether any of its links has a negative weight.
    bool mixed(std::size_t a) const;
    /// Off the diagonal, the sum of the products of the two rows; on it, the products of a Leaf's
    /// distinct links to the same end, each pair both ways.
    double cohesion(std::size_t a, std::size_t b) const;
    double largest_entry() const;
    double largest_pull_between_unopposed() const;
    std::vector<double> unscaled_degrees() const;
    void add_mixed_pulls(std::vector<double>& degrees) const;

    std::size_t leaves_;
    std::size_t ends_ = 0;
    /// The rows of the Leaves × ends matrix, each sorted by end with repeated links summed.
    std::vector<std::size_t> row_start_;
    std::vector<Link> links_;
    /// The same links by end.
    std::vector<std::size_t> column_start_;
    std::vector<Member> column_links_;
    /// Per Leaf, the sum of the squares of its links' weights as given.
    std::vector<double> own_squares_;
    std::vector<Conflict> conflicts_;
    double largest_ = 0.0;
    double scale_ = 1.0;
    /// Per Leaf, what multiplies its own value: its degree less its diagonal, both scaled.
    std::vector<double> diagonal_;
    double bound_ = 0.0;
};

}  // namespace velmora::physics
