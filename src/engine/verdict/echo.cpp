/*
 * Asks a model to reconsider the first ratings of a maxim in the light of the distress they
 * caused, and merges its answer with those ratings. The prompt is built from both lists, and the
 * reply is parsed, limited to the ends on the track, and completed from the first ratings wherever
 * it is silent or garbled. If the reply as a whole cannot be used, the first ratings are returned
 * as they were.
 */
#include "engine/verdict/echo.hpp"

#include <ranges>

#include "engine/foundation/llm.hpp"
#include "engine/foundation/ratings.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/verdict/prompts.hpp"
#include "engine/verdict/rating_reply.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

using physics::ImpactEntry;
using physics::ImpactList;
using physics::Severity;

// Must stay in lower case, because reports_change compares it with a lowered note.
constexpr const char* UNCHANGED = "unchanged";
constexpr std::size_t DISTRESS_SHOWN = 8;

// A higher rank is a worse severity. One that is not in the table ranks 0, below NEUTRAL.
int severity_rank(const ImpactEntry& entry) {
    static const OrderedMap<Severity, int> SEV_RANK{{Severity::Destroy, 4},
                                                    {Severity::Degrade, 3},
                                                    {Severity::Strain, 2},
                                                    {Severity::Neutral, 1}};
    return SEV_RANK.get_or(entry.severity, 0);
}

std::string fmt_echo_ratings(const ImpactList& ratings) {
    // Worst first: STRAIN, NEUTRAL, DESTROY is listed as DESTROY, STRAIN.
    const auto struck = without_neutral(lists::sorted(ratings, severity_rank, std::greater{}));
    if (struck.empty()) return "  (all NEUTRAL)";
    return text::join(struck, "\n", [](const ImpactEntry& entry) {
        return fmt::format("  {}: {}", entry.id, entry.severity);
    });
}

std::string fmt_echo_distress(const std::vector<physics::Distress>& distress) {
    if (distress.empty()) return "  (no nodes above threshold)";
    // The list is cut without being sorted, so the caller's order decides what the model sees: of
    // 11 entries, the last 3 are left out.
    return text::join(lists::first(distress, DISTRESS_SHOWN), "\n", [](const auto& end) {
        return fmt::format("  {}: {:.3f}", end.node, end.amplitude);
    });
}

/// A garbled or missing word must not acquit an end that was struck.
Severity revised_severity(const Rating& rating, const ImpactList& initial_list) {
    if (const auto severity = rating.severity()) return *severity;
    // Searched from the back, so the latest entry wins if an end was rated twice. An end that was
    // not rated before has nothing to fall back on and becomes NEUTRAL.
    const auto latest_first = std::views::reverse(initial_list);
    const auto* initial = lists::find(latest_first, rating.id, &ImpactEntry::id);
    return initial ? initial->severity : Severity::Neutral;
}

Result<EchoRevision> read_revision(const Reply& reply, Track track,
                                   const ImpactList& initial_list) {
    const auto answer = read_map(reply);
    if (!answer) {
        // A call can also succeed and still yield no readable map; there is then no failure
        // message to quote.
        return Failure{"Revision call unavailable — " +
                       (reply.failed() ? reply.failure()->message : "no result")};
    }
    const auto ratings = read_ratings(*answer);
    if (!ratings) return Failure{"Revision call failed — " + ratings.error().message};

    EchoRevision revision;
    for (const auto& rating : ratings_on_track(*ratings, track)) {
        revision.impact_list.push_back(
            physics::rated(rating.id, revised_severity(rating, initial_list)));
        revision.notes.push_back({rating.id, rating.revision_note.value_or(UNCHANGED)});
    }
    // Must come before the first ratings are carried over below. After that the notes would be
    // filled, and a reply with no usable rating would pass for a revision.
    if (revision.notes.empty()) return Failure{"Revision returned empty"};

    const auto named = lists::map(revision.notes, &EchoNote::id);
    // Ends that the model left out keep their first rating and follow the revised ones. If A, B
    // and C were rated and the reply covers only B, the result is B, A, C, with A and C noted as
    // unchanged.
    for (const auto& entry : initial_list) {
        if (lists::contains(named, entry.id)) continue;
        revision.impact_list.push_back(entry);
        revision.notes.push_back({entry.id, UNCHANGED});
    }
    return revision;
}

}  // namespace

bool EchoNote::reports_change() const {
    // The whole note is compared, ignoring case: "Unchanged" reports no change, but "unchanged
    // overall" does.
    return text::lower(note) != UNCHANGED;
}

EchoRevision run_echo_revision(std::string_view maxim, Track track, const ImpactList& initial_list,
                               const std::vector<physics::Distress>& distress_nodes) {
    const auto prompt =
        fill(prompts::echo_structural, {{"maxim", maxim},
                                        {"initial_ratings", fmt_echo_ratings(initial_list)},
                                        {"distress_report", fmt_echo_distress(distress_nodes)},
                                        {"valid_ids", text::join(rated_end_ids(track), ", ")}});
    const auto reply = call_llm(
        prompt, {.call_type = CallType::Transduction, .max_tokens = 4000, .temperature = 0.1});
    const auto revision = read_revision(reply, track, initial_list);
    if (revision) return *revision;
    console::line("[ECHO]: {}. Using initial ratings.", revision.error().message);
    // No notes are filled in here, whereas a successful revision has one for each entry.
    return {.impact_list = initial_list};
}

}  // namespace velmora::engine::verdict
