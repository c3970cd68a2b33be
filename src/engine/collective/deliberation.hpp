#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/record.hpp"
#include "support/result.hpp"
#include "support/words.hpp"

/// A deliberation context: a problem, the options considered and the decision taken. Each write is
/// all or nothing; a graph that cannot be read or written throws `database::Error`.
namespace velmora::engine::collective {

/// The first permitted option clears an open context partially. `Closed` is final.
enum class ContextState { Open, PartiallyCleared, Closed };
VELMORA_WORDS(ContextState, {ContextState::Open, "open"},
              {ContextState::PartiallyCleared, "partially_cleared"},
              {ContextState::Closed, "closed"})

enum class OptionStanding { Permitted, Vetoed };
VELMORA_WORDS(OptionStanding, {OptionStanding::Permitted, "PERMITTED"},
              {OptionStanding::Vetoed, "VETOED"})

/// The new context's id.
std::string create_deliberation_context(const graph_store::KuzuDriver& driver,
                                        std::string_view problem_statement,
                                        std::string_view velmora_mode = "organization");

/// Adds a link, even to a closed context or beside an earlier one. False, with nothing written,
/// when `verdict` is no `OptionStanding` in any case, or either node is missing.
[[nodiscard]] bool link_option_to_context(const graph_store::KuzuDriver& driver,
                                          std::string_view context_id,
                                          std::string_view manifold_point_id,
                                          std::string_view verdict);

struct PermittedOption {
    std::string manifold_point_id;
    std::string maxim;
    /// The ManifoldPoint's own, not the link's.
    std::string verdict;
    /// Of the link.
    std::int64_t created_at = 0;
};
VELMORA_RECORD(PermittedOption, manifold_point_id, maxim, verdict, created_at)

/// The oldest link first.
std::vector<PermittedOption> get_permitted_options(const graph_store::KuzuDriver& driver,
                                                   std::string_view context_id);

/// The id of the new Decision; closing again adds another. Fails when there is no such context.
Result<std::string> close_deliberation_context(const graph_store::KuzuDriver& driver,
                                               std::string_view context_id,
                                               std::string_view chosen_option_text,
                                               std::string_view rationale = "");

struct ContextSummary {
    std::string context_id;
    ContextState state = ContextState::Open;
    std::string problem_statement;
    std::int64_t permitted_count = 0;
    std::int64_t vetoed_count = 0;
    std::optional<std::string> decision_id;
};
VELMORA_RECORD(ContextSummary, context_id, state, problem_statement, permitted_count, vetoed_count,
               decision_id)

/// Fails when there is no such context.
Result<ContextSummary> get_deliberation_context_state(const graph_store::KuzuDriver& driver,
                                                      std::string_view context_id);

/// The refusal of whatever would change a context that does not exist.
Failure no_such_context(std::string_view context_id);

}  // namespace velmora::engine::collective
