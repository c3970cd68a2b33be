#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/assessment/option.hpp"
#include "engine/collective/laws.hpp"
#include "engine/collective/org_assessment.hpp"
#include "engine/decision/restructuring.hpp"
#include "engine/foundation/transcript.hpp"
#include "engine/foundation/verdict.hpp"
#include "engine/groups/attributed_ends.hpp"
#include "engine/groups/completeness.hpp"
#include "engine/orchestrator/alternative.hpp"
#include "engine/phases/dialogue.hpp"
#include "engine/seeding/explorer.hpp"
#include "engine/seeding/records.hpp"
#include "engine/think/think_turn.hpp"
#include "graph_store/coverage.hpp"
#include "sessions/open_questions.hpp"
#include "support/ordered_map.hpp"
#include "support/words.hpp"

namespace velmora::sessions {

/// Spares the rating calls when a maxim is tested again word for word.
struct RatedMaxim {
    std::string maxim;
    physics::ImpactList impact_list;
};

/// What has been said and asked about an organisation's readiness for the rights test.
struct OrgReadiness {
    bool readiness_surfaced = false;
    std::vector<std::string> iis_gaps_asked;
    std::string last_readiness_maxim;
    std::string org_type;
};

struct LawCascade {
    bool pending = false;
    std::string law_id;
    std::vector<engine::collective::CascadeEntry> queue;
    /// By Project id, as the client worded them.
    OrderedMap<std::string, std::string> decisions;
};

/// The Reflect conversation, which outlasts `reset_dialogue`.
struct ThinkState {
    bool in_think_mode = false;
    engine::Transcript history;
    std::vector<engine::seeding::Candidate> proposals;
    std::optional<engine::think::GraphState> graph_state;
    std::string brief_str;
    /// The file name of the archive that it was reopened from; empty for a new conversation.
    std::string continued_from_archive;
    /// The leading messages that the next close leaves unreviewed: those of an archive whose
    /// review found proposals already.
    std::size_t turns_at_resume = 0;
    /// The Boughs that an active Leaf furthers, when the conversation opened.
    std::size_t bough_count = 0;
};

/// Reflect's offer to test the maxim that the person seems to hold; the next turn takes the answer.
struct TestOfferState {
    bool awaiting = false;
    std::string candidate_maxim;
};

/// The organisational Reflect, held in memory only.
struct OrgThinkState {
    bool in_org_think_mode = false;
    engine::Transcript history;
    std::vector<engine::seeding::Candidate> proposals;
};

/// Asks about one Branch after another what the person is doing toward it.
struct LeafInterview {
    bool in_leaf_interview = false;
    std::vector<graph_store::BareBranch> leaf_queue;
    /// The Branch being asked about.
    std::size_t leaf_queue_index = 0;
};

enum class TutorialStep { Intro, Bough, Complete };
VELMORA_WORDS(TutorialStep, {TutorialStep::Intro, "INTRO"}, {TutorialStep::Bough, "BOUGH"},
              {TutorialStep::Complete, "COMPLETE"})

/// The guided tutorial, which asks one question about each Bough.
struct TutorialState {
    bool in_tutorial = false;
    /// As the tutorial was started; a turn may ask for it, but not turn it off.
    bool tutorial_demo_mode = false;
    bool tutorial_complete = false;
    /// The Bough asked about, in the order of the manifold.
    std::size_t tutorial_bough_idx = 0;
    TutorialStep tutorial_sub_state = TutorialStep::Intro;
    int tutorial_branch_count = 0;
    std::optional<std::string> tutorial_current_branch_id;
};

/// A team's weighing of the options of one decision.
struct OrgComparison {
    /// One entry for each name, in the order in which names were first assessed.
    std::vector<engine::collective::AssessedOrgOption> cache;
    /// "Team: " and "Counselor: " lines, oldest first.
    std::vector<std::string> history;
    /// The deliberation context that the session has open; empty when none.
    std::string active_decide_context_id;
    std::string active_decide_problem;
};

/// A person's weighing of the options of one decision.
struct IndComparison {
    engine::assessment::OptionResults cache;
    /// One line for each utterance, with its speaker's prefix, oldest first.
    std::vector<std::string> history;
    /// The last structure that the person's arguments were given; nothing until one succeeds.
    std::optional<engine::decision::ArgumentStructure> restructured;
    /// As the person described it with the options that were assessed together.
    std::string situation;
};

/// Where each mode of conversation stands between two requests. A mode keeps its state in a struct
/// of its own, and a question that may be open is an optional.
struct DialogueState {
    // ---- Cleared after each verdict ----

    /// Its premise awaiting ratification outlasts the verdict.
    engine::phases::MoralDialogue moral =
        engine::phases::MoralDialogue::fresh(engine::phases::WEB_RESTART);
    RatedMaxim last_rated;
    std::vector<std::string> contested_claims;
    LawCascade cascade;

    // ---- Kept across verdicts ----

    /// Empty for a session without a contributor.
    std::string contributor_id;
    /// A verdict closes the graph offer and the briefing; the other questions outlast it.
    OpenQuestions questions;
    /// Nothing until it has been built; empty when there is nothing to say.
    std::optional<std::string> context_block;
    /// What Reflect hands on to the next opening of the moral dialogue.
    std::string reflect_context_summary;

    /// Ends that others attributed to this contributor, as they were numbered for them.
    std::vector<engine::groups::AttributedEnd> pending_review_ends;
    bool gca_completed = false;
    OrgReadiness readiness;
    /// The rule has just moved on to phase three, which one answer is to report.
    bool org_phase3_auto = false;
    engine::orchestrator::AlternativeSearch alternative;

    engine::seeding::Explorer explorer;
    ThinkState think;
    /// Reflect has suggested Decide or offered a test in this conversation.
    bool routing_suggested = false;
    TestOfferState build_test_offer;
    OrgThinkState org_think;
    /// Branches just committed from a conversation, waiting for their Leaves.
    std::vector<graph_store::BareBranch> pending_leaf_branches;

    OrgComparison org_comparison;
    IndComparison ind_comparison;
    LeafInterview leaf_interview;
    TutorialState tutorial;
};

}  // namespace velmora::sessions
