/*
 * Ends a rated turn: it decides whether the maxim may change the graph, applies the weight shifts
 * if so, and packages the turn as a trace point. manifest asks hold_back first and calls integrate
 * when nothing holds the maxim back; the outcome lands in the turn's decision. leave_trace builds
 * the point in memory and stores it in the result, from where keep_verdict can hand it on for
 * recording.
 */
#include "embedding/embedding.hpp"
#include "engine/manifold/pulse.hpp"
#include "engine/orchestrator/holarchy.hpp"
#include "engine/orchestrator/stages.hpp"
#include "engine/orchestrator/trace.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/crypto.hpp"
#include "support/text.hpp"

namespace velmora::engine::orchestrator {
namespace {

constexpr std::size_t TRACED_CONTEXT = 300;
/// Up to this score a maxim is integrated without being affirmed.
constexpr double AFFIRMATION_THRESHOLD = 0.1;

graph_store::Properties trace_properties(const Turn& turn) {
    const auto& result = turn.result;
    const Json vector = manifold::impact_list_to_vector(result.impact_list);
    // Throws when the turn has no transduction status, so a trace can be made just for a turn that
    // got that far.
    const Json detail = {{"transduction_status", to_word(result.transduction_status.value())}};
    graph_store::Properties properties{
        {"depth", turn.dialogue_depth + 1},
        {"formal_maxim", result.formal_maxim},
        {"input_text", text::tail(turn.full_context, TRACED_CONTEXT)},
        {"response_text", result.voice_response},
        {"impact_vector", json::dump(vector)},
        {"impact_detail", json::dump(detail)},
        {"verdict", Verdict::Pending},
        {"status", Verdict::Pending},
    };
    // Left out when there is no score, so that a reader of the graph can tell an unscored turn
    // from one that scored zero.
    if (result.ie_score) properties.set("ie_score", *result.ie_score);
    return properties;
}

/// Why the maxim is not integrated, if it is not.
std::optional<TurnDecision> hold_back(const Turn& turn) {
    const bool affirmed = turn.extraction.is_affirmed;
    if (verdict_of(turn.result, turn.options) == Verdict::HardVeto) {
        console::line("[!] MANIFESTATION VETOED: Incoherence ({:.2f}) too high.", turn.ie());
        return TurnDecision::HardVeto;
    }
    if (!affirmed && turn.ie() > STALL_THRESHOLD) {
        console::line("[*] MANIFESTATION STALLED: Awaiting user commitment for high-load end.");
        return TurnDecision::SoftVeto;
    }
    if (turn.options.is_audit) return TurnDecision::AuditComplete;
    if (!affirmed && turn.ie() > AFFIRMATION_THRESHOLD) {
        console::line("[*] MANIFESTATION: Intent is coherent but awaiting formal affirmation.");
        return TurnDecision::ProposalPending;
    }
    return std::nullopt;
}

/// The weights come last, so that a failure never leaves them changed.
manifold::Proximity integrate(const Turn& turn) {
    const auto& intent = turn.proposed_intent;
    const auto& impacts = turn.result.impact_list;
    auto anchor =
        manifold::find_semantic_parent(embedding::encode(intent).value(), turn.fen_embeddings);
    console::line("[*] JUDGMENT: '{}' reads as new; closest existing anchor is '{}'.", intent,
                  anchor.end_id);
    if (impacts.empty()) {
        console::line("[*] MANIFESTATION: No specific pillar impacts detected.");
    } else {
        console::line("[*] APPLYING IMPACTS: Updating weights for {} pillars...", impacts.size());
        // A failed write comes back as a status, not an exception. or_throw turns it into one, so
        // that manifest sees the failure and does not mark the turn Verified.
        apply_teleological_impact(turn.driver, impacts).or_throw();
    }
    return anchor;
}

}  // namespace

void leave_trace(Turn& turn) {
    if (turn.result.ie_score) {
        console::line("[*] DATA PACKAGING: Manifold point finalized (IE: {:.2f}).", turn.ie());
    }
    // Stamped now, so that a later record of the same verdict is the newer point.
    auto properties = trace_properties(turn);
    properties.set("timestamp_ms", clock::now_ms());
    // The clock is read again for the id, so the number in it may differ from timestamp_ms. The
    // random suffix keeps points made in the same millisecond apart.
    turn.result.trace =
        ManifoldPoint{.id = fmt::format("TRACE_{}_{}", clock::now_ms(), crypto::random_hex(6)),
                      .properties = std::move(properties)};
}

void manifest(Turn& turn) {
    auto& result = turn.result;
    if (const auto decision = hold_back(turn)) {
        result.decision = *decision;
        return;
    }
    console::line("[+] AUTHORIZED: Integrating '{}' into the holarchy...", turn.proposed_intent);
    const auto anchor = attempt_aloud("[COMMIT ERROR]: ", [&] { return integrate(turn); });
    if (!anchor) {
        result.decision = TurnDecision::CommitFailure;
        // Replaces the reply prepared earlier, which would otherwise speak to the person as if the
        // maxim had been taken in.
        result.voice_response =
            "The Mirror cracked during manifestation. The structural update was rolled back.";
        return;
    }
    result.decision = TurnDecision::Verified;
    result.parent_anchored = *anchor;
    console::line("[*] VERIFICATION COMPLETE: '{}' assessed; nearest anchor '{}'.",
                  turn.proposed_intent, anchor->end_id);
}

}  // namespace velmora::engine::orchestrator
