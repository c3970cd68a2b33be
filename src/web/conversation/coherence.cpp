/*
 * Refreshes the synthesis of a person's patterns when no current digest of it exists. The decision
 * log yields statistics, these feed the tension steps, and the final synthesis draws on the log
 * and on the stored tension digests. The order matters, since the last step reads what the earlier
 * ones leave behind.
 */
#include "web/conversation/coherence.hpp"

#include "engine/counsel/history.hpp"
#include "support/attempt_aloud.hpp"
#include "support/text.hpp"
#include "web/conversation/divergence.hpp"
#include "web/conversation/tension_locus.hpp"

namespace velmora::web::conversation {
namespace {

using graph_store::KuzuDriver;

// A step that fails is reported by name and passed over, so the steps after it still run.
template <class Work>
void run_step(std::string_view name, Work&& work) {
    std::ignore = attempt_aloud(fmt::format("[COHERENCE SYNTHESIS]: {} skipped — ", name), work);
}

std::string_view in_words(TensionKind kind) {
    return kind == TensionKind::PrincipledConflict ? "a genuine conflict between ends"
                                                   : "current circumstances squeezing both at "
                                                     "once, not a genuine conflict between ends";
}

/// From the digests, so that an earlier finding stands in for a step that has just found nothing.
std::optional<std::string> recurring_tension(const KuzuDriver& driver) {
    // The locus is the base of the sentence: a classification stored without one is not mentioned.
    auto tension = read_tension_locus_digest(driver);
    if (!tension) return std::nullopt;
    if (const auto finding = read_tension_classification_digest(driver)) {
        *tension += fmt::format(" This tension has been characterized as {}.",
                                in_words(finding->classification));
    }
    return tension;
}

// Either line may be missing; with neither, the result is an empty string.
std::string extra_context(const KuzuDriver& driver, const DecideLog& log) {
    std::vector<std::string> lines;
    if (const auto label = decide_divergence_label(log)) {
        lines.push_back(fmt::format("TRADE-OFF FOLLOW-THROUGH: This person {}.", *label));
    }
    if (const auto tension = recurring_tension(driver)) {
        lines.push_back("RECURRING TENSION: " + *tension);
    }
    return text::join(lines, "\n");
}

}  // namespace

void run_coherence_synthesis_if_stale(const KuzuDriver& driver, std::string_view db_path,
                                      engine::Track track) {
    // An existing pattern digest ends the run before any model is asked, which makes repeated
    // calls cheap.
    if (track != engine::Track::Individual || engine::counsel::read_pattern_digest(driver)) return;

    DecideLog log;
    // If reading fails, the log stays empty and the later steps work with that.
    run_step("Decide log", [&] { log = read_decide_log(db_path); });
    // Without statistics both tension steps are left out, but the final synthesis still runs.
    if (const auto stats = compute_tension_locus_stats(driver, log)) {
        run_step("tension-locus step", [&] { generate_tension_locus_synthesis(driver, *stats); });
        run_step("classification step", [&] { classify_tension_locus(driver, *stats); });
    }
    run_step("final synthesis", [&] {
        // The context is built inside the step, so a failure while reading the digests is caught
        // here as well.
        engine::counsel::generate_graph_pattern_synthesis(driver, extra_context(driver, log));
    });
}

}  // namespace velmora::web::conversation
