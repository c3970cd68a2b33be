#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/track.hpp"
#include "engine/foundation/verdict.hpp"
#include "engine/manifold/exposure.hpp"
#include "engine/manifold/proximity.hpp"
#include "engine/orchestrator/trace.hpp"
#include "engine/verdict/transducer.hpp"
#include "graph_store/driver.hpp"
#include "physics/incoherence.hpp"
#include "support/ordered_map.hpp"
#include "support/words.hpp"

/// Carries one settled maxim from its ratings to the graph. A program wants maxim_test.hpp, which
/// runs such a turn and draws the verdict from it.
namespace velmora::engine::orchestrator {

/// A maxim without its personal context.
struct StrippedMaxim {
    std::string condition = "None";
    std::string action = "None";
    std::string end = "None";
};

/// What the dialogue has drawn out.
struct Extraction {
    bool maxim_complete = false;
    std::string proposed_end;
    /// The end as the dialogue named it.
    std::string latent_end;
    std::optional<std::string> formal_maxim;
    /// Is rated in place of the formal maxim.
    std::optional<StrippedMaxim> stripped_maxim;
    /// Ratings from an earlier test of this very maxim; when empty, it is rated anew.
    physics::ImpactList impact_list;
    /// What the universalisation test concluded.
    Verdict llm_verdict = Verdict::Unknown;
    bool is_affirmed = false;
    double peak_strain = 0.0;
    /// An earlier score, against which the console shows the change.
    double ie_score = 0.0;

    /// Asks for an axiomatic shift in place of a test. The first of the two texts that is not empty
    /// announces it.
    bool is_epistemic = false;
    std::string reflection_metadata;
    std::string voice_response;
};

struct TurnOptions {
    Track track = Track::Individual;
    /// Leaves a trace, but changes no weight.
    bool is_audit = false;
    /// Harms weigh 1.3 times: the graph is under critical strain.
    bool weigh_burden = false;
    /// Leaves out the consequence narrative.
    bool defer_enrichment = false;
    bool disable_echo = false;
    /// The maxim has been restated in plain words already.
    bool lsd_applied = false;
    /// A score more than `DELTA_CRIT` above this is vetoed, and so not integrated.
    std::optional<double> veto_baseline;
};

/// How a turn ended. This is not the verdict, which the maxim test draws from the score.
enum class TurnDecision {
    // Nothing was rated.
    EndNotDefined,
    Recorded,
    AxiomaticShift,
    TransducerError,
    /// An organisation's rule was rated, and awaits the rights test.
    RuleRated,
    // The maxim was scored.
    HardVeto,
    SoftVeto,
    AuditComplete,
    ProposalPending,
    Verified,
    /// The score stands, but the graph could not take the maxim in; no weight has changed.
    CommitFailure,
};
VELMORA_WORDS(TurnDecision, {TurnDecision::EndNotDefined, "SOFT_FAIL"},
              {TurnDecision::Recorded, "RECORDED"}, {TurnDecision::AxiomaticShift, "VELMORA_SHIFT"},
              {TurnDecision::TransducerError, "TRANSDUCER_ERROR"},
              {TurnDecision::RuleRated, "COEXISTS"}, {TurnDecision::HardVeto, "HARD_VETO"},
              {TurnDecision::SoftVeto, "SOFT_VETO"},
              {TurnDecision::AuditComplete, "AUDIT_COMPLETE"},
              {TurnDecision::ProposalPending, "PROPOSAL_PENDING"},
              {TurnDecision::Verified, "VERIFIED"}, {TurnDecision::CommitFailure, "COMMIT_FAILURE"})

enum class TransductionStatus { Ok, Cached, AllNeutral, StasisFallback };
VELMORA_WORDS(TransductionStatus, {TransductionStatus::Ok, "OK"},
              {TransductionStatus::Cached, "CACHED"},
              {TransductionStatus::AllNeutral, "ALL_NEUTRAL"},
              {TransductionStatus::StasisFallback, "STASIS_FALLBACK"})

/// By end id.
using EndValues = OrderedMap<std::string, double>;

/// What a turn did not get to stays empty.
struct TurnResult {
    TurnDecision decision = TurnDecision::EndNotDefined;
    std::string voice_response;
    std::string formal_maxim;

    /// Nothing when the turn ended before the transducer.
    std::optional<TransductionStatus> transduction_status;
    /// After `StasisFallback`, eight NEUTRAL stand-ins that assess nothing.
    physics::ImpactList impact_list;
    /// With `StasisFallback`: why no model's ratings could be used.
    verdict::RatingShortfall rating_shortfall = verdict::RatingShortfall::Unmapped;
    verdict::FormCheck form;

    /// Only when the maxim was scored; a rated rule has 0.
    std::optional<double> ie_score;
    double peak_strain = 0.0;
    std::vector<physics::Distress> cascade_distress;
    manifold::PersonalExposure pc_personal;
    std::string consequence_simulation;
    Verdict llm_verdict = Verdict::Unknown;
    /// Empty when the model's verdict and the physics agree.
    std::string reconciliation_note;

    /// The PENDING trace, as yet unwritten: the maxim test writes it with its verdict.
    std::optional<ManifoldPoint> trace;
    /// The end nearest to a maxim that was integrated.
    std::optional<manifold::Proximity> parent_anchored;

    /// The impact on each rated end; of two ratings the later counts.
    EndValues impact_report() const;
    /// The amplitude at each end that the cascade reached.
    EndValues distress_report() const;
};

/// What the score of a maxim's turn amounts to. Only for a result that has one.
Verdict verdict_of(const TurnResult& result, const TurnOptions& options);

/// Runs one turn and reports each step on the console. An organisation's turn ends with its
/// ratings. Any other turn that gets as far as the transducer drafts a PENDING trace, which it
/// leaves for the maxim test to write, and shifts the weights of the rated ends when it is
/// `Verified`.
///
/// Turns may run at once on one graph. It throws, before writing anything, when the graph cannot be
/// read.
TurnResult run_velmora_session(std::string_view full_context, const graph_store::KuzuDriver& driver,
                               const manifold::ManifoldMap& fen_embeddings,
                               const Extraction& extraction, const TurnOptions& options = {});

}  // namespace velmora::engine::orchestrator
