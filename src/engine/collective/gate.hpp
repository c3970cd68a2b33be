#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"
#include "support/result.hpp"
#include "support/time_units.hpp"

/// The deliberation gate. From a context's announced cutoff the graph is locked against edits,
/// until the next assessment in that context reveals it. Nobody can reveal on request, so nobody
/// can hold back an unwelcome verdict.
///
/// Times are milliseconds since the epoch. A graph that cannot be read or written throws
/// `database::Error`.
namespace velmora::engine::collective {

inline constexpr std::int64_t MIN_NOTICE_MS = 72 * clock::HOUR_MS;

/// The first cutoff that is accepted is the announcement, and every cutoff must lie at least
/// `MIN_NOTICE_MS` after that. A failure is a refusal, and nothing has been written.
Status set_deliberation_cutoff(const graph_store::KuzuDriver& driver, std::string_view context_id,
                               std::int64_t cutoff_at_ms);

struct LockedContext {
    std::string id;
    std::int64_t cutoff_at = 0;
};

/// The newest context that is past its cutoff and neither revealed nor closed, as of this moment.
std::optional<LockedContext> get_active_locked_context(const graph_store::KuzuDriver& driver);

/// For the assessment of an option. True for just one call after the cutoff, on whatever thread.
bool reveal_deliberation_context(const graph_store::KuzuDriver& driver,
                                 std::string_view context_id);

/// A Branch or a Leaf that was wired to an end.
struct RecentEdit {
    std::string name;
    std::string bough_id;
    std::int64_t created_at = 0;
};
VELMORA_RECORD(RecentEdit, name, bough_id, created_at)

/// By the contributor to whom the node is attributed.
using RecentEdits = OrderedMap<std::string, std::vector<RecentEdit>>;

/// The edits since the announcement, by `participant_ids` or, when there are none, by anybody. They
/// are a signal for scrutiny and block nothing, so those that cannot be read are only printed.
RecentEdits flag_recent_edits(const graph_store::KuzuDriver& driver, std::string_view context_id,
                              const std::vector<std::string>& participant_ids = {});

}  // namespace velmora::engine::collective
