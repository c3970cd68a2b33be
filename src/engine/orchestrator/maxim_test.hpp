#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/orchestrator/turn.hpp"
#include "engine/orchestrator/verdict_record.hpp"
#include "engine/phases/packet.hpp"
#include "physics/rights.hpp"
#include "support/result.hpp"

/// The test of a maxim or rule, as the terminal and the web both run it: first `test_maxim` or
/// `test_stated_maxim`, then, once the caller has shown what it wants to, `counsel_on`.
namespace velmora::engine::orchestrator {

enum class TestOutcome {
    /// Phase three gave no finding, and nothing more was tried.
    Incomplete,
    /// The turn ended early. Show `turn.voice_response`; give and record no verdict.
    NotRated,
    /// The rating, the physics or the rights test failed. Show `MaximTest::unassessed_text`.
    TransducerError,
    Rated,
};

/// Where the dialogues of the two programs test a maxim differently. A maxim tested by command, in
/// either program, takes neither rule.
struct DialogueTestRules {
    /// A score more than `DELTA_CRIT` above the graph's standing incoherence is vetoed.
    bool veto_on_rise = false;
    /// Harms weigh 1.3 times while the graph is under critical strain.
    bool weigh_burden = false;
};
inline constexpr DialogueTestRules TERMINAL_DIALOGUE{.weigh_burden = true};
inline constexpr DialogueTestRules WEB_DIALOGUE{.veto_on_rise = true};

/// What a program keeps of a verdict beyond the trace. A program that keeps more writes it all at
/// once with `keep_verdict`, after what it has to say, since that may call a model; otherwise the
/// test writes the trace and its verdict before it returns.
struct VerdictKeeping {
    /// A MetabolicPulse in the graph's verdict history.
    bool pulse = false;
    /// A ManifoldPoint that the justification report reads.
    bool justification = false;

    bool beyond_trace() const { return pulse || justification; }
};
/// The terminal's dialogue. Its "/test virtue" keeps only the trace: `VerdictKeeping{}`.
inline constexpr VerdictKeeping TERMINAL_DIALOGUE_KEEPS{.pulse = true, .justification = true};
/// The web's dialogue and its "/test virtue" alike.
inline constexpr VerdictKeeping WEB_KEEPS{.pulse = true};

struct MaximTestOptions {
    TurnOptions turn;
    /// The `impact_list` of an earlier test of this very maxim, which spares the rating calls.
    physics::ImpactList cached_ratings;
    /// The graph's standing incoherence.
    double baseline_ie = 0.0;
    /// Also vetoes a score that lies more than `DELTA_CRIT` above the baseline.
    bool veto_on_rise = false;
    /// Whose own ends the rights test leaves out; empty for nobody's.
    std::string proposer_id;
    /// Leads the console line for a turn that threw.
    std::string error_tag = "[PHYSICS ERROR]: ";
    VerdictKeeping keeps;
};

struct MaximTest {
    TestOutcome outcome = TestOutcome::Incomplete;
    /// On the organisational track, that of the rights test. `TransducerError` with that outcome,
    /// and otherwise `Unknown` unless rated.
    Verdict verdict = Verdict::Unknown;

    std::string formal_maxim;
    /// The dialogue's latent end, else the maxim.
    std::string proposed_end;
    /// What phase three said.
    std::string finding;

    // These four are empty unless rated, so they are safe to cache and to record.
    std::optional<double> ie_score;
    std::optional<double> predictive_delta;
    physics::ImpactList impact_list;
    /// The organisational track only.
    std::optional<physics::RightsResult> rights;

    /// `turn.decision` tells whether the maxim was integrated, or that this failed.
    TurnResult turn;

    /// What it keeps beyond the trace, which is still to be written if it keeps anything.
    VerdictKeeping keeps;

    bool rated() const { return outcome == TestOutcome::Rated; }
    /// What stands in for the verdict of a `TransducerError`: `verdict::unassessed_text`.
    std::string_view unassessed_text() const;
    /// The rule leaves someone no path at all, which calls for `open_alternative_search`.
    bool needs_alternative() const { return rights && rights->iis_found; }
};

/// Tests the maxim that a dialogue has confirmed, with or without phase three, and writes the
/// turn's trace with its verdict unless the options keep more (see `VerdictKeeping`). Whatever
/// fails is printed and becomes `TransducerError`. An organisation's rule is never committed here:
/// see `commit_cleared_rule`.
MaximTest test_maxim(const graph_store::KuzuDriver& driver,
                     const manifold::ManifoldMap& fen_embeddings, std::string_view full_context,
                     const phases::PhasePacket& confirmed, const MaximTestOptions& options = {});

/// Phase three and then `test_maxim`, for a maxim that comes without a dialogue and is tested word
/// for word. This is a test of virtue: for an organisation it runs as an individual's audit.
MaximTest test_stated_maxim(const graph_store::KuzuDriver& driver,
                            const manifold::ManifoldMap& fen_embeddings, std::string_view maxim,
                            const MaximTestOptions& options = {},
                            std::string_view context_block = "");

/// Writes, in one transaction, the test's trace and verdict and what its program keeps of `kept`:
/// see `record_verdict`. Once for each test whose options keep more than the trace.
Result<void, RecordFailure> keep_verdict(const graph_store::KuzuDriver& driver,
                                         const MaximTest& test, VerdictRecord kept,
                                         const RecordTags& tags = {});

/// An empty text adds nothing to the prompt.
struct CounselContext {
    /// When empty, the test's `proposed_end`.
    std::string latent_end;
    /// What the person said, or an organisation's case; when empty, the maxim.
    std::string user_input;

    // For the counsel on a failed maxim.
    std::string context_block;
    std::string ledger_context;
    std::string personal_context;

    /// Ends the counsel on a rule before any line that looks like an error footer.
    bool cut_footer = false;
};

/// What to say to the person about the verdict. Empty for an approved maxim, for a test without a
/// verdict, and when the search for an alternative speaks instead.
Result<std::string> counsel_on(const graph_store::KuzuDriver& driver,
                               const manifold::ManifoldMap& fen_embeddings, const MaximTest& test,
                               const CounselContext& context = {});

}  // namespace velmora::engine::orchestrator
