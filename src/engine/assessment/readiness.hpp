#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"
#include "support/words.hpp"

/// Whether a graph holds enough for an assessment to mean anything. A graph that cannot be read
/// throws `database::Error`.
namespace velmora::engine::assessment {

/// Above this share of empty Boughs among the implicated ones, a graph is a vacuum.
inline constexpr double VACUUM_FRACTION = 0.5;

enum class ReadinessStatus { Vacuum, Gaps, Ready };
VELMORA_WORDS(ReadinessStatus, {ReadinessStatus::Vacuum, "vacuum"}, {ReadinessStatus::Gaps, "gaps"},
              {ReadinessStatus::Ready, "ready"})

struct Readiness {
    ReadinessStatus status = ReadinessStatus::Vacuum;
    std::vector<std::string> implicated_boughs;
    /// Those that no active Leaf furthers; a bare Branch is not enough.
    std::vector<std::string> empty_boughs;
    std::vector<std::string> wired_boughs;
};
VELMORA_RECORD(Readiness, status, implicated_boughs, empty_boughs, wired_boughs)

enum class GroupStatus { Blocked, Gaps, Ready };
VELMORA_WORDS(GroupStatus, {GroupStatus::Blocked, "blocked"}, {GroupStatus::Gaps, "gaps"},
              {GroupStatus::Ready, "ready"})

struct CollectiveReadiness {
    GroupStatus overall = GroupStatus::Blocked;
    OrderedMap<std::string, Readiness> by_person;
    /// Those whose graph is a vacuum.
    std::vector<std::string> blocked;
    std::vector<std::string> gap_persons;
};
VELMORA_RECORD(CollectiveReadiness, overall, by_person, blocked, gap_persons)

/// The Boughs on which a model finds the decision to bear; all eight when it names none.
std::vector<std::string> identify_implicated_boughs(const std::vector<Option>& options,
                                                    std::string_view situation = "");

Readiness check_graph_readiness(const std::vector<Option>& options,
                                const graph_store::KuzuDriver& driver,
                                std::string_view situation = "");

/// One model call for each participant.
CollectiveReadiness check_collective_readiness(const std::vector<Option>& options,
                                               const std::vector<Participant>& participants,
                                               std::string_view situation = "");

/// By Bough id, a sentence on why its emptiness matters here. The model's choice of keys is not
/// checked; when it gives no map, each Bough gets a fixed sentence.
OrderedMap<std::string, std::string> explain_bough_gaps(
    const std::vector<Option>& options, const std::vector<std::string>& empty_boughs);

}  // namespace velmora::engine::assessment
