#include "physics/smallest_eigenpairs.hpp"

#include <algorithm>

#include <Spectra/SymEigsSolver.h>
#include <Eigen/Core>

namespace velmora::physics {
namespace {

/// Relative to the bound of the spectrum: the eigenvalue is then good to about 1e-11 of it.
constexpr double TOLERANCE = 1e-11;
constexpr Eigen::Index MAX_RESTARTS = 1000;
constexpr Eigen::Index KRYLOV_DIMENSION = 30;

using Map = Eigen::Map<const Eigen::VectorXd>;

/// L + shift I + lift v vᵀ. The shift makes the solver's test of convergence, which is relative to
/// each eigenvalue, relative to the spectrum's bound even at an eigenvalue of 0; the lift moves an
/// eigenvector already found to the top of the spectrum.
class Shifted {
public:
    using Scalar = double;

    explicit Shifted(const SignedLaplacian& laplacian, const Eigen::VectorXd* lifted = nullptr)
        : laplacian_(laplacian), lifted_(lifted) {}

    Eigen::Index rows() const { return laplacian_.rows(); }
    Eigen::Index cols() const { return rows(); }
    double shift() const { return laplacian_.bound(); }

    void perform_op(const double* in, double* out) const {
        laplacian_.perform_op(in, out);
        Eigen::Map<Eigen::VectorXd> product(out, rows());
        const Map given(in, rows());
        product += shift() * given;
        if (lifted_) product += 2 * shift() * lifted_->dot(given) * *lifted_;
    }

private:
    const SignedLaplacian& laplacian_;
    const Eigen::VectorXd* lifted_;
};

struct Found {
    double value;
    Eigen::VectorXd vector;
};

std::optional<Found> smallest(Shifted operation) {
    const auto rows = operation.rows();
    Spectra::SymEigsSolver<Shifted> solver(operation, 1, std::min(rows, KRYLOV_DIMENSION));
    solver.init();
    solver.compute(Spectra::SortRule::SmallestAlge, MAX_RESTARTS, TOLERANCE);
    if (solver.info() != Spectra::CompInfo::Successful) return std::nullopt;
    return Found{solver.eigenvalues()(0) - operation.shift(), solver.eigenvectors().col(0)};
}

}  // namespace

std::optional<Eigenpair> second_smallest_eigenpair(const SignedLaplacian& laplacian) {
    const auto first = smallest(Shifted(laplacian));
    if (!first) return std::nullopt;
    const auto second = smallest(Shifted(laplacian, &first->vector));
    if (!second) return std::nullopt;
    return Eigenpair{second->value, {second->vector.begin(), second->vector.end()}};
}

}  // namespace velmora::physics
