#pragma once

#include <string>

#include "engine/assessment/option.hpp"

namespace velmora::engine::assessment {

/// Decide's own scale, on which harm is negative. The cascade, the transducer and the exposure give
/// the same words other numbers.
double decide_weight(physics::Severity severity);

/// What to make of a rating whose severity is absent or null.
enum class NoSeverity { IsNeutral, IsIllegible };

/// False for ratings that only seem harmless because they cannot be read: none of them is of a
/// Bough, or one gives a Bough a severity that is no rating word. An empty list is legible.
bool are_legible(const WrittenRatings& ratings, NoSeverity no_severity = NoSeverity::IsNeutral);

/// Scores the option by those of the `ratings` that rate one of the eight Boughs. Of two ratings of
/// one Bough the later counts, and a score on a limit falls into the harsher band.
OptionResult score_option(const Option& option, const WrittenRatings& ratings,
                          const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::assessment
