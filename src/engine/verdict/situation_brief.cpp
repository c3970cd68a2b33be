/*
 * Sums up the state of the graph in a few sentences: which ends are under strain, how recent
 * verdicts went and how the person's domains connect. Each of the three readers returns its own
 * sentences, or none when its data cannot be read or gives nothing to say, and
 * generate_graph_situation_brief joins them in that order. The morning brief searches the joined
 * text to decide whether to stay silent, so the wording of these sentences also steers control
 * flow.
 */
#include <algorithm>

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/verdict.hpp"
#include "engine/manifold/cohesion.hpp"
#include "engine/manifold/standing.hpp"
#include "engine/verdict/briefs.hpp"
#include "engine/verdict/prompts.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::verdict {
namespace {

using graph_store::KuzuDriver;
using Texts = std::vector<std::string>;

constexpr double HIGH_STRAIN = 0.25;
constexpr double MODERATE_STRAIN = 0.1;

/// The most strained first.
Texts ends_strained_by(const manifold::PillarStrain& strain, double least) {
    Texts ids;
    for (const auto& [id, value] : strain) {
        // The test against zero matters when `least` is 0.0, as in on_strain; without it, ends
        // under no strain would pass.
        if (value > 0.0 && value >= least) ids.push_back(id);
    }
    return ids;
}

// Names two ends at most, but the verb follows the full count. The callers make sure that the list
// is not empty, as an empty one would leave a bare " are".
std::string subject_and_verb(const Texts& ids) {
    return text::join(lists::first(ids, 2), ", ") + (ids.size() == 1 ? " is" : " are");
}

/// The morning brief looks for "stable", "fragile" and "strain" in these.
std::string strain_sentence(const manifold::PillarStrain& strain) {
    // High strain is tested first and hides the moderate kind: with strains of 0.30 and 0.15 only
    // the first end is named, as fragile. A value of exactly 0.25 already counts as high.
    if (const auto high = ends_strained_by(strain, HIGH_STRAIN); !high.empty()) {
        return fmt::format("The graph is structurally stressed — {} fragile.",
                           subject_and_verb(high));
    }
    if (const auto moderate = ends_strained_by(strain, MODERATE_STRAIN); !moderate.empty()) {
        return fmt::format("The graph is under moderate strain — {} carrying significant load.",
                           subject_and_verb(moderate));
    }
    return "The graph is stable.";
}

Texts on_strain(const KuzuDriver& driver, Track track) {
    const auto strain = manifold::calculate_pillar_strain(driver, track);
    if (!strain) return {};
    // Takes in strain of any size above zero. If the greatest is 0.05, the graph is called stable
    // and its active dimensions are still listed. With no strain at all there is no sentence, not
    // even the stable one.
    const auto top = lists::first(ends_strained_by(*strain, 0.0), 3);
    if (top.empty()) return {};
    return {strain_sentence(*strain), "Most active dimensions: " + text::join(top, ", ") + "."};
}

Texts on_recent_verdicts(const KuzuDriver& driver) {
    const auto verdicts = attempt([&] {
        return driver.query<std::optional<Verdict>>(
            "MATCH (m:ManifoldPoint) WHERE m.verdict IS NOT NULL RETURN m.verdict AS verdict ORDER "
            "BY m.timestamp_ms DESC LIMIT 5");
    });
    if (!verdicts) return {};
    const auto count = [&](Verdict verdict) {
        return std::count(verdicts->begin(), verdicts->end(), verdict);
    };
    // Two fails outweigh the approvals beside them: HardVeto, Approved, SoftFail reads "2 of the
    // last 3". A single fail does not count as recurring, so with an approval next to it the
    // coherent sentence below is used.
    if (const auto fails = count(Verdict::HardVeto) + count(Verdict::SoftFail); fails >= 2) {
        return {fmt::format("Recent history shows recurring friction — {} of the last {} tested "
                            "principles did not hold.",
                            fails, verdicts->size())};
    }
    if (count(Verdict::Approved) + count(Verdict::Permitted) == 0) return {};
    return {"Recent verdicts show coherent direction."};
}

// Isolated domains and bridges are looked at separately, so there can be two sentences, one or
// none. The count given for the bridges covers all of them, though three projects at most are
// named.
Texts on_cohesion(const KuzuDriver& driver) {
    const auto cohesion = manifold::compute_bough_cohesion(driver);
    if (!cohesion) return {};
    Texts sentences;
    if (!cohesion->isolated.empty()) {
        sentences.push_back(
            fmt::format("They have declared activity under {}, but no single project of theirs "
                        "connects it to any other domain.",
                        end_labels(lists::first(cohesion->isolated, 3), LabelStyle::Title)));
    }
    if (const auto& bridges = cohesion->bridges; !bridges.empty()) {
        sentences.push_back(fill(prompts::bough_division,
                                 {{"side_a", end_labels(cohesion->side_a, LabelStyle::Title)},
                                  {"side_b", end_labels(cohesion->side_b, LabelStyle::Title)},
                                  {"count", bridges.size()},
                                  {"plural", bridges.size() == 1 ? "" : "s"},
                                  {"projects", text::join(lists::first(bridges, 3), "; ",
                                                          &manifold::Bridge::project)}}));
    }
    return sentences;
}

}  // namespace

std::optional<std::string> generate_graph_situation_brief(const KuzuDriver& driver, Track track) {
    auto sentences = on_strain(driver, track);
    lists::append(sentences, on_recent_verdicts(driver));
    lists::append(sentences, on_cohesion(driver));
    if (sentences.empty()) return std::nullopt;
    return "GRAPH SITUATION (current state of this person’s moral graph — background context for "
           "this session):\n" +
           text::join(sentences, " ");
}

std::optional<std::string> generate_morning_brief(const KuzuDriver& driver) {
    const auto brief = generate_graph_situation_brief(driver);
    const auto lower = text::lower(brief.value_or(""));
    // The whole brief is searched, in lower case. Recurring friction or an isolated domain does
    // not by itself break the calm of a stable graph. If the strain could not be read there is no
    // stable sentence, so whatever else was found is shown. With no brief at all the text is empty
    // and not calm, and the result is still nothing.
    const bool is_calm =
        text::contains(lower, "stable") && !text::contains_any(lower, {"fragile", "strain"});
    return is_calm ? std::nullopt : brief;
}

}  // namespace velmora::engine::verdict
