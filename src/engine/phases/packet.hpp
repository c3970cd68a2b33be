#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/verdict.hpp"
#include "engine/phases/move.hpp"
#include "engine/phases/triage.hpp"
#include "support/record.hpp"

/// What passes between the phases and the dialogue that runs them. A phase returns a `PhasePacket`,
/// and the dialogue folds it into its `StoredFacts` with `merge`.
namespace velmora::engine::phases {

using Texts = std::vector<std::string>;

/// The `formal_maxim` of a turn that has none yet.
inline constexpr std::string_view NEEDS_CLARIFICATION = "NEEDS_CLARIFICATION";

/// The outcome of examining a factual claim that a maxim rests on.
struct EpistemicGrounding {
    std::string epistemic_maxim;
    std::string ie_label = "unknown";
};
VELMORA_RECORD(EpistemicGrounding, epistemic_maxim, ie_label)

/// What a phase can establish for later turns. When it is merged, an absent field keeps what was
/// stored and an empty one overwrites it.
struct Findings {
    // Phase one.
    Omittable<UtteranceType> classification;
    Omittable<bool> is_ink_request;
    Omittable<std::string> human_category;
    Omittable<Texts> entities;
    Omittable<Texts> constraints;
    Omittable<std::string> timeline;
    /// The four fields above have been extracted and need not be again.
    Omittable<bool> facts_stored;

    // Phase two.
    /// In upper case.
    Omittable<MoveWord> move;
    /// The count of analysed turns.
    Omittable<int> depth;
    Omittable<std::string> latent_end;
    Omittable<std::string> candidate_maxim;
    Omittable<std::string> formal_maxim;
    /// The person has ratified the candidate.
    Omittable<bool> maxim_implied;
    /// An unproven factual claim that a proposed principle relies on.
    Omittable<std::string> epistemic_premise;
    Omittable<std::string> provisional_note;
    Omittable<Texts> missing_information;
    /// Present only when the analysis could not be obtained.
    Omittable<std::string> transception_status;

    // Phase two of the organisational track.
    /// The rule that this turn puts to the proposer, or empty.
    Omittable<std::string> awaiting_rule_confirm;
    Omittable<bool> graph_ready;
    /// A packet holds this turn's, the stored facts those of the whole dialogue.
    Omittable<Texts> world_knowledge_claims;

    // Phase three.
    /// Set by the dialogue before the test.
    Omittable<EpistemicGrounding> epistemic_grounding;
    /// The maxim has been through phase three and may go on to the physics.
    Omittable<bool> maxim_complete;
    Omittable<bool> is_affirmed;
    Omittable<Verdict> llm_verdict;
};
VELMORA_RECORD(Findings, classification, is_ink_request, human_category, entities, constraints,
               timeline, facts_stored, move, depth, latent_end, candidate_maxim, formal_maxim,
               maxim_implied, epistemic_premise, provisional_note, missing_information,
               transception_status, awaiting_rule_confirm, graph_ready, world_knowledge_claims,
               epistemic_grounding, maxim_complete, is_affirmed, llm_verdict)

/// The result of one turn of any phase. Its own fields concern that turn alone and are not stored.
struct PhasePacket : Findings {
    std::string voice_response;
    bool phase_complete = false;
    /// A premise that the person is asked to treat as settled, or empty.
    std::string pending_ratify_premise;
};
BOOST_DESCRIBE_STRUCT(PhasePacket, (Findings),
                      (voice_response, phase_complete, pending_ratify_premise))

/// What a dialogue keeps between its turns.
struct StoredFacts : Findings {
    /// Phase two writes these three in place.
    Omittable<Texts> argument_trail;
    std::string generalized_principle;
    Texts iis_critical_gaps;
    /// The dialogue adds to these when the person agrees to a pending premise.
    Texts settled_premises;
};
BOOST_DESCRIBE_STRUCT(StoredFacts, (Findings),
                      (argument_trail, generalized_principle, iis_critical_gaps, settled_premises))

/// Overwrites each field of `stored` that `packet` holds, except that world-knowledge claims
/// accumulate.
void merge(Findings& stored, const Findings& packet);

/// What a dialogue starts over with: the facts and the maxim are present, but empty.
StoredFacts blank_stored_facts();

/// Takes the maxim off the table and keeps every other fact, for a return to phase two.
void withdraw_maxim(Findings& stored);

/// Whether a `formal_maxim` is one of the stand-ins that never let a dialogue leave phase two.
bool is_placeholder_maxim(std::string_view formal_maxim);

}  // namespace velmora::engine::phases
