#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/foundation/verdict.hpp"
#include "engine/groups/completeness.hpp"

namespace velmora::sessions {

/// A maxim's reconstruction, put to the person before either wording is tested.
struct Restatement {
    std::string original;
    std::string restated;
};

/// Whether the graph may orient a web search, asked before the search runs.
struct SearchConsent {
    std::string query;
};

/// The offer to add a tested maxim to the graph.
struct GraphOffer {
    std::string maxim;
    engine::Verdict verdict = engine::Verdict::Approved;
};

/// Ends that the model proposes for the other parties, as they were numbered for the proposer.
struct SuggestedEnds {
    std::vector<engine::groups::CompletenessProposal> proposals;
};

/// An organisation's briefing is under way: its answers are gathered until "ready".
struct Briefing {};

/// The questions put to the person that a later message answers, at most one of each kind. They
/// are independent: a command may put one while another is still open, and each is closed by its
/// own answer or by a reset. Which of them takes a message is the dialogue's business.
template <class... Questions>
class QuestionSlots {
public:
    /// Nothing while that question is not open.
    template <class Q>
    std::optional<Q>& get() {
        return std::get<std::optional<Q>>(open_);
    }
    template <class Q>
    const std::optional<Q>& get() const {
        return std::get<std::optional<Q>>(open_);
    }
    template <class Q>
    bool is_open() const {
        return get<Q>().has_value();
    }
    template <class Q>
    void ask(Q question) {
        get<Q>() = std::move(question);
    }
    /// Closes the question, giving what was asked.
    template <class Q>
    std::optional<Q> take() {
        return std::exchange(get<Q>(), std::nullopt);
    }
    template <class... Qs>
    void close() {
        (get<Qs>().reset(), ...);
    }
    /// The same set with only these questions left open.
    template <class... Qs>
    QuestionSlots only() const {
        QuestionSlots kept;
        ((kept.get<Qs>() = get<Qs>()), ...);
        return kept;
    }

private:
    std::tuple<std::optional<Questions>...> open_;
};

using OpenQuestions =
    QuestionSlots<Restatement, SearchConsent, GraphOffer, SuggestedEnds, Briefing>;

}  // namespace velmora::sessions
