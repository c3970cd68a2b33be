#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/track.hpp"
#include "engine/seeding/interview.hpp"
#include "engine/seeding/records.hpp"
#include "graph_store/driver.hpp"
#include "support/result.hpp"

namespace velmora::engine::seeding {

/// All in which an exploration at the terminal differs from one in the browser.
struct ExplorerRules {
    /// The interview closes after this many answers at the latest.
    int max_answers = 0;
    DepthMode depth_mode = DepthMode::Standard;
    /// The limit that the model is told to pace itself by.
    std::optional<int> announced_limit;
    /// On the organisational track, the interview is about the organisation.
    bool asks_about_organization = false;
    /// Stopping the review keeps what has been approved so far.
    bool writes_when_stopped = false;
};

/// For the answer to the depth menu: "1", "2" or "3", or else the settings' limit.
ExplorerRules terminal_rules(std::string_view depth_choice);
ExplorerRules web_rules(int depth_level);

enum class ExplorerPhase { Done, Interview, Review };
VELMORA_WORDS(ExplorerPhase, {ExplorerPhase::Done, "DONE"}, {ExplorerPhase::Interview, "E1"},
              {ExplorerPhase::Review, "E2"})

struct InterviewStep {
    enum class Outcome {
        Continues,
        /// The person ended the exploration.
        Stopped,
        /// The narrative is complete: call `distil`.
        Collected,
    };

    Outcome outcome;
    /// None when the input was a command and not an answer.
    std::optional<std::string> reply;
};

struct ReviewStep {
    enum class Move {
        Approved,
        Skipped,
        /// `current` is the refined candidate.
        Refined,
        /// The review ends without a word on one candidate, as after "approve all".
        Concluded,
        /// The exploration is over, and nothing is to be written.
        Left,
    };

    Move move;
    /// Nothing is left to review: call `write`.
    bool finished = false;
    /// This approval has made "approve all" possible, and candidates remain.
    bool unlocked_approve_all = false;
    std::string skipped_name;
    /// The answer to a refinement.
    std::string reply;
};

/// One person's way from an interview to Branches in their graph:
///
///     start, answer ... answer, distil, review ... review, write
///
/// It shows nothing and reads no keyboard, and stops between steps so that its owner can. It is a
/// plain value, for one thread at a time. A step out of its phase throws `std::logic_error`.
class Explorer {
public:
    /// Abandons any exploration under way and returns the opening question. The contributor names
    /// the person on either track, and owns the Branches on the organisational one.
    std::string start(const graph_store::KuzuDriver& driver, const ExplorerRules& rules,
                      Track track = Track::Individual, std::string_view contributor_tag = "");

    /// Takes an answer, "ready" or "done".
    InterviewStep answer(std::string_view input);

    /// Ends the interview and gives the number of candidates. The review opens if there are any.
    /// When the distillation fails, the interview stays open, so that it can be distilled again.
    Result<std::size_t> distil();

    /// Takes "y", "skip", "approve all", "done" and their like, or a remark about the candidate.
    ReviewStep review(std::string_view input);

    /// Writes the approved candidates and ends the review; nothing when none is approved. If it
    /// throws, or every candidate failed to be written, or it is not called, the review stays open
    /// and can be finished again.
    std::optional<WriteSummary> write(const graph_store::KuzuDriver& driver);

    void abandon() { phase_ = ExplorerPhase::Done; }

    ExplorerPhase phase() const { return phase_; }
    /// It outlasts the exploration, until the next `start`.
    const Transcript& narrative() const { return narrative_; }
    int answers_given() const;
    /// Empty outside an organisation.
    const std::string& contributor_id() const { return contributor_id_; }

    /// The candidate under review. Throws `std::out_of_range` when none is left.
    const Candidate& current() const { return candidates_.at(index_); }
    std::size_t index() const { return index_; }
    std::size_t total() const { return candidates_.size(); }
    const std::vector<Candidate>& approved() const { return approved_; }

private:
    void require(ExplorerPhase phase) const;
    ExplorerReply speak(std::string_view input);
    ReviewStep stop();
    ReviewStep approve();
    ReviewStep approve_rest();
    ReviewStep skip();
    ReviewStep refine(std::string_view remark);

    ExplorerPhase phase_ = ExplorerPhase::Done;
    ExplorerRules rules_;
    bool about_organization_ = false;
    std::string contributor_id_;
    InterviewOptions interview_;
    Transcript narrative_;

    std::string session_tag_;
    std::vector<Candidate> candidates_;
    std::size_t index_ = 0;
    std::vector<Candidate> approved_;
};

}  // namespace velmora::engine::seeding
