#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/cli/harvest_pool.hpp"
#include "engine/collective/org_assessment.hpp"
#include "engine/decision/comparison.hpp"
#include "engine/foundation/track.hpp"
#include "engine/orchestrator/alternative.hpp"
#include "engine/phases/dialogue.hpp"
#include "engine/phases/packet.hpp"
#include "engine/seeding/explorer.hpp"
#include "graph_store/driver.hpp"
#include "graph_store/manifold.hpp"
#include "support/terminal.hpp"
#include "viewer/viewer.hpp"

/// The terminal program. It runs on one thread, and saves nothing of a conversation but what it
/// writes to the graph.
namespace velmora::engine::cli {

using phases::MoralDialogue;
using phases::Phase;

/// The examination of a factual claim that a maxim rests on.
struct PremiseGrounding {
    /// A claim that the person has asked to examine.
    std::string manual_epistemic_claim;
    bool done = false;
    std::optional<phases::EpistemicGrounding> result;
    /// What phase two had found when the moral dialogue was put aside.
    phases::Findings suspended_extraction;
    /// The exploration is over, and the next moral turn takes the dialogue up again.
    bool pending_moral_resume = false;
};

/// An inquiry into what one ought to believe.
struct EpistemicExploration {
    static constexpr int MAX_DEPTH = 8;

    bool active = false;
    /// Outlives the exploration.
    std::string topic;
    /// A moral dialogue has been put aside for it.
    bool moral_grounding = false;
    int depth = 0;
    /// The person has been asked whether they want to stop.
    bool pending_exit = false;
    /// The latest norm that the explorer proposed.
    std::string candidate_norm;

    void close() { *this = {.topic = topic}; }
};

/// An organisation's "/context" and "/assess".
struct Deliberation {
    /// Empty until a context is opened.
    std::string active_context_id;
    /// The latest assessment of each option, by name.
    OrderedMap<std::string, collective::AssessedOrgOption> assessed_options;
};

/// The comparison of options.
struct ComparisonMode {
    /// What the next message is taken for.
    enum class Stage { Collect, Argue, Restructure, AssessNow, Dialogue };

    bool active = false;
    Stage stage = Stage::Collect;
    std::vector<decision::ArguedOption> options;
    /// The person's reasoning, as typed.
    std::string raw_arguments;
    decision::Comparison known;
};

/// What lasts from one message to the next.
struct Session {
    Terminal& terminal;
    graph_store::KuzuDriver driver;
    graph_store::ManifoldMap fen_embeddings;
    Track track = Track::Individual;
    /// An organisation's contributor or a sandbox's persona; otherwise empty.
    std::string contributor_tag;

    /// The transcript. Each entry begins with its speaker, as in "Person: ".
    std::vector<std::string> context_buffer;
    /// What the latest search found, for the phases.
    std::string search_context;
    /// Kept until a maxim changes the graph.
    std::optional<std::string> personal_brief;
    std::set<std::string> suppressed_entities;
    /// The graph's standing incoherence on recent turns, oldest first.
    std::vector<double> ie_history;
    bool show_premises = false;

    MoralDialogue dialogue;
    orchestrator::AlternativeSearch alternative;
    PremiseGrounding grounding;
    EpistemicExploration exploration;

    seeding::Explorer explorer;
    CandidateBuffer candidate_buffer;
    Deliberation deliberation;

    ComparisonMode comparison;

    /// Started by the first "/graph", and serving until the conversation ends.
    std::unique_ptr<viewer::Viewer> map;

    bool is_organization() const { return track == Track::Organization; }
    /// The last ten entries of the transcript.
    std::string full_context() const;
    /// Forgets an examination of a premise, so that the maxim put aside for it is never tested.
    void drop_suspended_maxim();
    /// For a new situation: nothing that was waiting for an answer takes the next message.
    void reopen_dialogue();
    /// After a settled maxim: the next message begins a new conversation.
    void reset_after_verdict();
};

}  // namespace velmora::engine::cli
