#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/phases/packet.hpp"
#include "graph_store/driver.hpp"
#include "graph_store/manifold.hpp"
#include "support/terminal.hpp"

/// The gate through which an idea from a conversation may become a Leaf. Its incoherence decides
/// whether a weld is offered, and the person whether it happens.
namespace velmora::engine::upkeep {

/// An epistemic exploration that has just ended.
struct Exploration {
    /// The whole conversation, each line starting with its speaker, as in "Person: ...".
    std::vector<std::string> context_buffer;
    /// How many of the latest lines belong to the exploration.
    std::size_t max_depth = 8;
    std::string topic;
    /// It was opened to ground a premise of a suspended moral evaluation, so no weld is offered.
    bool moral_grounding = false;
};

struct GroundingResult : phases::EpistemicGrounding {
    std::string latent_end;
    std::string source = "epistemic_exploration";
};

struct Promotion {
    bool welded = false;
    /// The person has been told that the moral evaluation resumes, so the dialogue must keep this
    /// result, end the grounding and return to maxim discovery on its next turn.
    std::optional<GroundingResult> grounding;
};

/// Distils the exploration into a maxim and puts that to the gate; silent when there is none.
Promotion attempt_metabolic_promotion(Terminal& terminal, const graph_store::KuzuDriver& driver,
                                      const Exploration& exploration,
                                      const graph_store::ManifoldMap& fen_embeddings);

/// A project that the person has asked for in so many words. Only the maxim is needed.
struct ProjectRequest {
    std::string formal_maxim;
    std::string latent_end;
    std::string topic;
    std::string category;
};

/// Whether the project was welded.
bool attempt_metabolic_promotion_direct(Terminal& terminal, const graph_store::KuzuDriver& driver,
                                        const ProjectRequest& request,
                                        const graph_store::ManifoldMap& fen_embeddings);

/// The gate for a norm of belief that the person has accepted. Whether it was welded.
bool attempt_norm_promotion(Terminal& terminal, const graph_store::KuzuDriver& driver,
                            std::string_view norm, std::string_view topic,
                            const graph_store::ManifoldMap& fen_embeddings);

}  // namespace velmora::engine::upkeep
