#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "physics/impact.hpp"
#include "support/result.hpp"

/// From a maxim to its ratings, and the texts around a verdict. Nothing in this folder keeps state
/// or writes to a graph, so all of it is safe on any number of threads.
namespace velmora::engine::verdict {

/// The reason of a rating that came without one.
inline constexpr std::string_view DEFAULT_REASON = "Systemic adjustment";

/// Whether the model took the input for something other than a maxim. It rates it all the same.
struct FormCheck {
    bool malformed = false;
    std::string reason;
};

struct Transduction {
    /// Without NEUTRAL entries, so it is empty when the model found every end untouched.
    physics::ImpactList impact_list;
    /// Read on `Track::Individual` only.
    FormCheck form;
};

struct TransducerOptions {
    Track track = Track::Individual;
    /// Harms weigh 1.3 times: the graph is under critical strain.
    bool weigh_burden = false;
    /// What an earlier reading missed, in the person's words. Not used for an organisation's rule.
    std::string user_correction;
};

/// Why there are no ratings.
enum class RatingShortfall {
    /// A model rated, but none of the track's ends readably.
    Unmapped,
    /// No model answered: the call failed at the provider, or its reply was cut off or empty.
    Unanswered,
    /// A model answered, but with no ratings that could be read: prose, say, where JSON was asked.
    Unreadable,
};

struct TransducerFailure {
    std::string message;
    RatingShortfall shortfall = RatingShortfall::Unmapped;
};

/// Has a model rate how the maxim, or an organisation's rule, strikes the ends of its track. A call
/// that fails, that gives no JSON object, or whose reply rates none of those ends or one of them
/// unreadably, is a failure that begins "TRANSDUCER_EMPTY".
Result<Transduction, TransducerFailure> extract_impacted_ends(
    std::string_view maxim_text, const TransducerOptions& options = {});

}  // namespace velmora::engine::verdict
