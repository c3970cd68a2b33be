#pragma once

#include <optional>
#include <vector>

#include "physics/signed_laplacian.hpp"

/// The low end of a signed Laplacian's spectrum, found by restarted Lanczos iterations over its
/// products alone.
namespace velmora::physics {

struct Eigenpair {
    double value = 0.0;
    /// Of unit length, one component per row.
    std::vector<double> vector;
};

/// The second-smallest eigenvalue, counting multiplicity, with an eigenvector: the smallest is
/// found first and then lifted out of the way, so that a repeated smallest one is found twice.
/// Where the eigenvalue is repeated, the vector is the one of its eigenspace that the iterations
/// reach from a fixed starting vector, so the same Laplacian always gives the same one. The
/// Laplacian needs at least two rows and some link. Nothing when the iterations do not settle.
std::optional<Eigenpair> second_smallest_eigenpair(const SignedLaplacian& laplacian);

}  // namespace velmora::physics
