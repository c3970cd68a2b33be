/*
 * Turns the score of a rated turn into the reply that the person reads, stored in the turn's
 * result. The score picks one of three protocols, which announces itself on the console and
 * composes the text. Red leaves the wording to the counsel code, while yellow and green use fixed
 * sentences and add a note when the action touches domains without an active project.
 */
#include "engine/counsel/guidance.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/orchestrator/stages.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"

namespace velmora::engine::orchestrator {
namespace {

// The voice's own bands, which are not the verdict's: a veto at 0.6 is spoken in yellow.
constexpr double RED_ABOVE = 0.7;
// Both bounds are exclusive: exactly 0.7 is still yellow, and exactly 0.3 still green.
constexpr double YELLOW_ABOVE = 0.3;

/// Empty when the action is anchored.
std::string unanchored_domains(const Turn& turn) {
    // The gap is sought from the cascade's distress, and at most three domains are named, to keep
    // the note short.
    const auto boughs = counsel::check_anchor_gap(turn.driver, turn.result.cascade_distress);
    return end_labels(lists::first(boughs, 3), LabelStyle::Capitalised);
}

std::string red_protocol(const Turn& turn) {
    console::line("[!] PROTOCOL RED: Perfect Duty Violation detected.");
    // The driver goes along by pointer, so the graph must stay open until the guidance is
    // returned.
    return counsel::generate_upaya_guidance(turn.result.cascade_distress, turn.proposed_intent,
                                            {.driver = &turn.driver});
}

std::string yellow_protocol(const Turn& turn) {
    console::line("[!] PROTOCOL YELLOW: Structural Incoherence.");
    // The score is rounded for display only: 0.304 is spoken in yellow, yet reads as 0.30.
    auto voice = fmt::format("I detect structural tension in '{}'. Incoherence score: {:.2f}. This "
                             "maxim strains against your declared commitments.",
                             turn.proposed_intent, turn.ie());
    if (const auto domains = unanchored_domains(turn); !domains.empty()) {
        voice +=
            fmt::format(" Note: this action is not yet anchored in your personal graph (no active "
                        "projects in {}). Consider declaring a project to ground this commitment.",
                        domains);
    }
    return voice;
}

std::string green_protocol(const Turn& turn) {
    console::line("[!] PROTOCOL GREEN: Permissible End.");
    auto voice = fmt::format("The intent '{}' is coherent with your manifold. Integrating now.",
                             turn.proposed_intent);
    if (const auto domains = unanchored_domains(turn); !domains.empty()) {
        voice +=
            fmt::format(" However, this action is not yet anchored in your personal graph (no "
                        "active projects in {}). It is logically permissible but teleologically "
                        "unanchored — you are acting without a declared purpose in your manifold. "
                        "Consider wiring a project to ground this commitment.",
                        domains);
    }
    return voice;
}

std::string protocol_voice(const Turn& turn) {
    // Red must be tested first, since a score of 0.8 is above both bounds.
    if (turn.ie() > RED_ABOVE) return red_protocol(turn);
    return turn.ie() > YELLOW_ABOVE ? yellow_protocol(turn) : green_protocol(turn);
}

}  // namespace

void give_voice(Turn& turn) {
    turn.result.voice_response = protocol_voice(turn);
    // Affects the console alone; an audit gets the same voice as any other turn.
    if (!turn.options.is_audit) {
        console::line("[*] HEAUTONOMOUS AUDIT: Bypassed for moral test (user maxim evaluation)");
    }
}

}  // namespace velmora::engine::orchestrator
