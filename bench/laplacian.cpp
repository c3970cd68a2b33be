/*
 * Times how the weights of the links affect building the health split's operator and multiplying
 * by it. Other weightings are first set against the uniform one at the same size, and then each
 * weighting is set against itself at a larger size to show growth. The Leaves are drawn before the
 * clock starts, so drawing them is not counted.
 */
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "bench/measures.hpp"
#include "bench/report.hpp"
#include "bench/timing.hpp"
#include "bench/workload.hpp"
#include "kit/physics/weightings.hpp"
#include "physics/signed_laplacian.hpp"

namespace velmora::bench {
namespace {

using kit::Weighting;

/// Other weights against uniform ones, at the same number of Leaves and links. Uniform weights let
/// building look at each Leaf once; signs that differ have it visit a score of classes.
constexpr double BUILDING_GOAL = 10;
constexpr double PRODUCT_GOAL = 1.5;
constexpr int PRODUCTS = 20;
// With four times the Leaves, work in proportion to their number takes about four times as long,
// and quadratic work about sixteen.
constexpr std::size_t MOST_LEAVES = 4 * LARGEST;

double build_of(const kit::WeightedLeaves& drawn) {
    return milliseconds_of([&] {
        // Destroyed inside the timed call, so the figure covers freeing the operator as well as
        // building it.
        const physics::SignedLaplacian laplacian(drawn.leaves, drawn.furthers, drawn.conflicts);
    });
}

/// Of the eigen-solver's steps, whose number depends on the spectrum.
double products_of(const kit::WeightedLeaves& drawn) {
    const physics::SignedLaplacian laplacian(drawn.leaves, drawn.furthers, drawn.conflicts);
    std::vector<double> in(drawn.leaves, 1.0);
    std::vector<double> out(drawn.leaves);
    return milliseconds_of([&] {
        for (int k = 0; k < PRODUCTS; ++k) {
            laplacian.perform_op(in.data(), out.data());
            // Makes each product the next input by exchanging the buffers, without a copy. Nothing
            // scales the values between the products.
            std::swap(in, out);
        }
    });
}

std::string against_uniform(std::string_view what, Weighting weighting) {
    return fmt::format("{}, {}, against all 0.5", what, kit::describe(weighting));
}

}  // namespace

void measure_laplacian() {
    const auto uniform = kit::weighted_leaves({Weighting::Uniform, LARGEST});
    for (const auto weighting : {Weighting::OneNegative, Weighting::TwoLevels}) {
        const auto drawn = kit::weighted_leaves({weighting, LARGEST});
        const auto build = median_of(5, [&] { return Figure{build_of(drawn), build_of(uniform)}; });
        const auto products = median_of(5, [&] {
            return Figure{products_of(drawn), products_of(uniform)};
        });
        report_time(against_uniform(sized("health split's operator", LARGEST), weighting), build,
                    BUILDING_GOAL);
        report_time(against_uniform(fmt::format("{} products with it", PRODUCTS), weighting),
                    products, PRODUCT_GOAL);
    }
    for (const auto weighting :
         {Weighting::Uniform, Weighting::Drawn, Weighting::OneNegative, Weighting::TwoLevels}) {
        const auto smaller = kit::weighted_leaves({weighting, LARGEST});
        const auto larger = kit::weighted_leaves({weighting, MOST_LEAVES});
        const auto figure = median_of(3, [&] {
            return Figure{build_of(larger), build_of(smaller)};
        });
        // In this figure ours is the larger build and floor the smaller. They are taken apart into
        // one figure for each size, with a floor of zero because no engine's time stands beside
        // them.
        report_growth(fmt::format("health split's operator, {}", kit::describe(weighting)),
                      "Leaves", {static_cast<int>(LARGEST), {figure.floor, 0}},
                      {static_cast<int>(MOST_LEAVES), {figure.ours, 0}});
    }
}

}  // namespace velmora::bench
