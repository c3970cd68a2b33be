#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/foundation/llm.hpp"
#include "engine/phases/phase_two.hpp"
#include "support/json.hpp"

/// What the two tracks of phase two share. Only this folder includes it.
namespace velmora::engine::phases {

/// What the analysis call decided.
struct Analysis {
    MoveWord move = Move::Question;
    /// The model's reasoning in prose.
    std::string reasoning;
    std::string candidate_maxim;
    std::string latent_end;
    std::string epistemic_premise;
    std::string premise_text;
    std::string recalled_premise;
    std::string provisional_note;
    /// These two are read on the organisational track only.
    bool graph_ready = false;
    Texts world_knowledge_claims;

    bool is(Move wanted) const { return move == wanted; }
};

/// One turn of phase two, from stage to stage.
struct Turn {
    std::string_view full_context;
    std::string_view user_input;
    StoredFacts& stored;
    const PhaseTwoContext& context;

    Analysis analysis;
    /// The analysis reply when it came as text, so that something can be salvaged from it.
    std::string raw_reply;

    int depth() const { return stored.depth.value_or(0); }
    std::string previous_candidate() const { return stored.candidate_maxim.value_or(""); }
};

/// There is no analysis to be had, and the circuit breaker ends the turn. Any other exception from
/// a stage means a malformed one, of which parts may be salvaged.
struct NoAnalysis : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// These fill in the turn's analysis and return the reply that the person reads.
std::string converse_individual(Turn& turn);
std::string converse_org(Turn& turn);

/// Makes the analysis call, and gives its reply as a map or throws.
Json request_analysis(Turn& turn, std::string_view prompt, std::optional<CallType> call_type);

/// The text under `key`. The default is for a missing key only: null and any other type throw.
std::string text_field(const Json& reply, std::string_view key, std::string_view when_missing);
/// The same, trimmed, and empty when missing.
std::string trimmed_field(const Json& reply, std::string_view key);

/// Reads the fields that both tracks know. The candidate is not judged yet.
void read_analysis(Turn& turn, const Json& reply);

/// Adds the reply's entry to the stored trail, or else the first sentence of its reasoning.
void extend_trail(Turn& turn, const Json& reply);

/// Drops a candidate that is too short or only stands in for one.
void judge_candidate(Analysis& analysis);

void announce_move(const Analysis& analysis);

/// Makes the voice call; nothing when the reply is too short to be one.
std::optional<std::string> request_voice(std::string_view prompt,
                                         std::optional<CallType> call_type);

/// Replies that need no model.
std::string offer_premise(std::string_view premise);
std::string recall_premise(std::string_view premise);
std::string reasoning_or_question(const Analysis& analysis);

}  // namespace velmora::engine::phases
