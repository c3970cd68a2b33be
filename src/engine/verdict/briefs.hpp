#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/track.hpp"
#include "graph_store/driver.hpp"

/// Background on a graph for a model's prompt: names and verdict words, never scores or weights.
/// A brief is optional to its readers, so none throws. One with nothing to say, or whose graph
/// cannot be read, is nothing, and never an empty text.
namespace velmora::engine::verdict {

/// How much of the person's own words a brief quotes, in code points.
struct BriefCuts {
    std::size_t description = 55;
    std::size_t persona_description = 70;
    std::size_t maxim = 80;
};
/// What a prompt is given.
inline constexpr BriefCuts FOR_PROMPTS{};
/// For a page that shows the brief to the person whose words it quotes.
inline constexpr BriefCuts WHOLE{.description = std::string_view::npos,
                                 .persona_description = std::string_view::npos,
                                 .maxim = std::string_view::npos};

/// The person's Leaves, Branches, tensions, latest verdicts and standing patterns.
std::optional<std::string> generate_personal_brief(const graph_store::KuzuDriver& driver,
                                                   const BriefCuts& cuts = FOR_PROMPTS);

/// The active Leaves of one stakeholder in a scenario.
std::optional<std::string> generate_persona_brief(const graph_store::KuzuDriver& driver,
                                                  std::string_view contributor_tag,
                                                  const BriefCuts& cuts = FOR_PROMPTS);

/// Of the contributor or persona; without a tag, of the graph's one person.
inline std::optional<std::string> brief_on(const graph_store::KuzuDriver& driver,
                                           std::string_view tag,
                                           const BriefCuts& cuts = FOR_PROMPTS) {
    return tag.empty() ? generate_personal_brief(driver, cuts)
                       : generate_persona_brief(driver, tag, cuts);
}

/// A paragraph on the strain, the recent verdicts and the division of the Boughs.
std::optional<std::string> generate_graph_situation_brief(const graph_store::KuzuDriver& driver,
                                                          Track track = Track::Individual);

/// The personal brief, then the situation brief. Build it once for a conversation and keep it.
std::optional<std::string> generate_unified_context_block(const graph_store::KuzuDriver& driver,
                                                          Track track = Track::Individual);

/// The situation brief with which a session opens, unless it says that the graph is stable.
std::optional<std::string> generate_morning_brief(const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::verdict
