/*
 * Has a model rate how a maxim bears on the ends of a track, and turns the answer into impacts.
 * extract_impacted_ends builds the prompt, makes the call, reads the form check on the Individual
 * track, then reads the ratings, drops those for ends outside the track and converts the rest. An
 * empty impact list is a success that stands for approval, so each step that loses ratings has to
 * end in a failure instead of an empty list.
 */
#include "engine/verdict/transducer.hpp"

#include <algorithm>

#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/ratings.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/verdict/prompts.hpp"
#include "engine/verdict/rating_reply.hpp"
#include "inference/context.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

using physics::Severity;

constexpr std::size_t MAXIM_LIMIT = 1000;
constexpr double CRITICAL_BURDEN_FACTOR = 1.3;

std::string clarification_block(std::string_view correction) {
    return fill_if_given(prompts::clarification,
                         {{"correction", text::curl_apostrophes(correction)}});
}

// Without a frame the placeholder is filled with nothing, and the prompt goes out without an
// anchor.
std::string frame_anchor() {
    const auto frame = prime_structural_frame();
    return frame ? fill(prompts::frame_anchor, {{"frame", *frame}}) : "";
}

// The cut comes before the apostrophes are curled, so the limit applies to the text as it was
// given. The user's correction and the frame anchor go only into the prompt for maxims; the one
// for rules takes just the rule and the valid ids.
std::string rating_prompt(std::string_view maxim_text, const TransducerOptions& options) {
    const auto maxim = text::curl_apostrophes(text::head(maxim_text, MAXIM_LIMIT));
    const auto valid_ids = text::join(rated_end_ids(options.track), ", ");
    if (options.track == Track::Organization) {
        return fill(prompts::rate_rule, {{"maxim", maxim}, {"valid_ids", valid_ids}});
    }
    return fill(prompts::rate_maxim,
                {{"maxim", maxim},
                 {"clarification", clarification_block(options.user_correction)},
                 {"frame_anchor", frame_anchor()},
                 {"valid_ids", valid_ids}});
}

// For the shortfalls of the call itself: anything other than Unanswered is worded as an unreadable
// reply.
TransducerFailure no_ratings(RatingShortfall shortfall, std::string_view why) {
    const auto* said = shortfall == RatingShortfall::Unanswered
                           ? "No model answered"
                           : "The model's reply could not be read as ratings";
    return {fmt::format("TRANSDUCER_EMPTY: {} — {}", said, why), shortfall};
}

/// The model's map, which need not hold ratings.
Result<Json, TransducerFailure> ask_for_ratings(std::string_view prompt) {
    console::line("[TIMER]: Starting impact transduction (consequence -> JSON)...");
    const clock::Stopwatch stopwatch;
    // A temperature of 0.0 keeps the ratings as steady from run to run as the model allows.
    const auto reply = call_llm(
        prompt,
        {.call_type = CallType::Transduction, .temperature = 0.0, .thinking = Thinking::None});
    if (const auto* failure = reply.failure()) {
        // The difference reaches the user, since unassessed_text has its own wording for each of
        // the two.
        return no_ratings(
            failure->unreadable ? RatingShortfall::Unreadable : RatingShortfall::Unanswered,
            failure->message);
    }
    auto ratings = read_map(reply);
    if (!ratings) {
        const auto why = "the reply holds no JSON object";
        // call_llm reported success, so the missing JSON object has to be noted as a model failure
        // here.
        inference::note_model_failure(why);
        return no_ratings(RatingShortfall::Unreadable, why);
    }
    console::line("[TIMER]: Transduction completed in {:.2f}s", stopwatch.seconds());
    return *std::move(ratings);
}

// A malformed maxim is not a failure: the finding is logged and travels with the impacts, and the
// ratings are still read.
FormCheck read_form_check(const Json& reply) {
    const FormCheck form{.malformed = json::field(reply, "malformed_maxim").truthy(),
                         .reason = text::trim(json::field(reply, "malformed_reason").plain_or())};
    if (form.malformed) {
        console::line("[TRANSDUCER FORM]: Malformed maxim detected — {}", form.reason);
    }
    return form;
}

bool is_neutral(const Rating& rating) {
    return rating.severity() == Severity::Neutral;
}

/// WEAKEN is a severity of the cascade, to which the transducer gives no number.
bool is_on_the_scale(const Rating& rating) {
    return rating.severity() && rating.severity() != Severity::Weaken;
}

// Reports what the model sent before the track's filter, so ends outside the track appear in the
// output too. A word that is no severity counts as non-neutral here. A reply of the wrong shape
// gives an empty list, which extract_impacted_ends turns into a failure.
std::vector<Rating> read_and_report_ratings(const Json& reply) {
    const auto ratings = read_ratings(reply);
    if (!ratings) {
        console::line("[TRANSDUCER ERROR]: JSON Parse failed - {}", ratings.error().message);
        return {};
    }
    const auto struck = lists::filter(*ratings, std::not_fn(is_neutral));
    console::line("[TRANSDUCER DEBUG]: total_ratings={}, non_neutral={}", ratings->size(),
                  struck.size());
    console::line("[TRANSDUCER OUTPUT]: [{}]", text::join(struck, ", ", [](const Rating& rating) {
                      return fmt::format("({}, {})", json::literal(rating.id),
                                         json::literal(rating.word));
                  }));
    return *ratings;
}

// Every rating must have passed is_on_the_scale first: value() throws on a word that is no
// severity.
physics::ImpactList impacts_of(const std::vector<Rating>& ratings, bool is_critical) {
    physics::ImpactList impacts;
    for (const auto& rating : ratings) {
        auto entry = physics::rated(rating.id, rating.severity().value());
        if (entry.impact == 0.0) continue;
        // Only harm is made heavier: -0.50 becomes -0.65, while a gain of 0.50 stays as it is. The
        // product is not capped here, so the result can lie beyond the range of the plain ratings.
        if (is_critical && entry.impact < 0.0) entry.impact *= CRITICAL_BURDEN_FACTOR;
        entry.reason = rating.reason.value_or(std::string(DEFAULT_REASON));
        impacts.push_back(std::move(entry));
    }
    return impacts;
}

}  // namespace

Result<Transduction, TransducerFailure> extract_impacted_ends(std::string_view maxim_text,
                                                              const TransducerOptions& options) {
    const auto answered = ask_for_ratings(rating_prompt(maxim_text, options));
    if (!answered) return answered.error();
    const auto& reply = *answered;
    const auto form = options.track == Track::Individual ? read_form_check(reply) : FormCheck{};
    // The filter runs before the check below, so an odd word on an end outside the track does no
    // harm, while one on a rated end fails the whole reply. The check needs its own test for an
    // empty list, because all_of is true when there is nothing to look at.
    const auto ratings = ratings_on_track(read_and_report_ratings(reply), options.track);

    // An end without an entry counts as unharmed, so the model must really have said NEUTRAL.
    if (ratings.empty() || !std::ranges::all_of(ratings, is_on_the_scale)) {
        console::line(
            "[WARNING]: Transducer returned no recognisable node ratings — parse failure.");
        // Ratings of the wrong shape are a failed call, though the exchange went well.
        inference::note_model_failure("The model gave no ratings that could be read.");
        return TransducerFailure{
            "TRANSDUCER_EMPTY: The physics engine could not map the consequence report to any "
            "structural impact on the 16-node manifold. The CI test cannot proceed. Please "
            "re-submit the maxim or rephrase it for clarity."};
    }
    auto impacts = impacts_of(ratings, options.weigh_burden);
    // The form check goes along with either result, so a caller can learn of a malformed maxim
    // even when no end was struck.
    if (!impacts.empty()) return Transduction{std::move(impacts), form};

    console::line("[TRANSDUCER]: All {} rated nodes are NEUTRAL — genuine structural approval.",
                  ratings.size());
    return Transduction{.form = form};
}

}  // namespace velmora::engine::verdict
