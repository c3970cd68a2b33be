#include "physics/cascade.hpp"

#include <stdexcept>

#include <Eigen/LU>

#include "support/numbers.hpp"

namespace velmora::physics {
namespace {

using Matrix = Eigen::Matrix<double, END_COUNT, END_COUNT>;
using Vector = Eigen::Matrix<double, END_COUNT, 1>;

/// The coupling constant. Times the largest eigenvalue of W it is 0.4987, so I − αW is regular.
constexpr double ALPHA = 0.45;

Matrix build_manifold_w() {
    Matrix w = Matrix::Zero();
    const auto join = [&](const Link& link, double weight) {
        const auto a = position_in(MANIFOLD_NODES, link.a).value();
        const auto b = position_in(MANIFOLD_NODES, link.b).value();
        w(a, b) = w(b, a) = weight;
    };
    for (const auto& bough : BOUGHS) join({bough.id, bough.parent}, CASCADE_WEIGHTS.furthers);
    for (const auto& link : PILLAR_RING) join(link, CASCADE_WEIGHTS.pillar_ring);
    for (const auto& link : BOUGH_RING) join(link, CASCADE_WEIGHTS.bough_ring);
    return w;
}

}  // namespace

ManifoldVector cascade(const ManifoldVector& contact) {
    static const Eigen::PartialPivLU<Matrix> system(Matrix::Identity() -
                                                    ALPHA * build_manifold_w());

    const Vector solution = system.solve(Vector::Map(contact.data()));
    if (!solution.allFinite()) throw std::invalid_argument("a weight is not a finite number");
    ManifoldVector spread;
    Vector::Map(spread.data()) = solution.cwiseMax(0.0);
    return spread;
}

void add_at(ManifoldVector& vector, std::string_view id, double amount) {
    if (const auto position = position_in(MANIFOLD_NODES, id)) vector[*position] += amount;
}

double round_score(double value) {
    return numbers::round_to(value, 4);
}

}  // namespace velmora::physics
