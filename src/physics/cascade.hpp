#pragma once

#include <array>
#include <string_view>

#include "physics/ends.hpp"

/// Everything in this folder is pure, and safe on any number of threads.
namespace velmora::physics {

/// One value for each end, in the order of `MANIFOLD_NODES`.
using ManifoldVector = std::array<double, END_COUNT>;

/// Spreads `contact` over the manifold: the solution c of (I − αW) c = contact, with negative
/// values clipped to 0. Throws `std::invalid_argument` for a value that is not finite, which would
/// otherwise slip under every limit.
ManifoldVector cascade(const ManifoldVector& contact);

/// Adds `amount` at the end's place. An id outside the manifold is passed over.
void add_at(ManifoldVector& vector, std::string_view id, double amount);

/// The form in which scores leave this folder: four decimals.
double round_score(double value);

}  // namespace velmora::physics
