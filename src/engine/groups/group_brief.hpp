#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/result.hpp"

/// The one account of a case that a group shares, into which each party's is merged.
namespace velmora::engine::groups {

/// Stands for a contributor who has no tag.
inline constexpr std::string_view UNKNOWN_CONTRIBUTOR = "unknown";

struct GroupBrief {
    std::string content;
    /// Whose accounts it holds.
    std::vector<std::string> contributors;
};

/// Nothing when the graph has no brief yet. A failure is also printed.
Result<std::optional<GroupBrief>> load_group_brief(const graph_store::KuzuDriver& driver);

/// Replaces the brief, but never by a blank one. A failure is also printed.
Status save_group_brief(const graph_store::KuzuDriver& driver, const GroupBrief& brief);

/// Has the model merge the two texts, tagging what they disagree on.
Result<std::string> consolidate_group_brief(std::string_view existing_brief,
                                            std::string_view new_account,
                                            std::string_view contributor_id);

/// Closes a briefing: condenses the dialogue, merges it into the group's brief and returns the text
/// that was saved. After a failure the stored brief is as it was, and the call can be repeated.
///
/// Merges on one graph take turns, so it may wait for another's model call. Do not hold the graph's
/// lock.
Result<std::string> capture_briefing(const graph_store::KuzuDriver& driver,
                                     std::string_view elicitation_dialogue,
                                     std::string_view contributor_tag);

}  // namespace velmora::engine::groups
