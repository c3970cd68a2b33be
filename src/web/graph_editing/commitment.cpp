/*
 * Checks the form of a Leaf's texts and connections by plain rules, without looking at the graph.
 * `validate_commitment` runs through all the rules and gathers the messages, so that a person
 * learns of every fault at once. `opener_of` finds forbidden beginnings, and `other_than_boughs`
 * picks out the ids that may not be wired.
 */
#include "web/graph_editing/commitment.hpp"

#include <array>
#include <optional>

#include "physics/ends.hpp"
#include "support/text.hpp"

namespace velmora::web::graph_editing {
namespace {

// The message below spells this number out and must change with it. "Maintaining the shared
// garden" has four words and is refused; with "every week" added it has six and passes.
constexpr std::size_t LEAST_DESCRIPTION_WORDS = 6;

// Entries of both lists must be in lower case, because they are compared with lowered text.
constexpr auto PRESCRIPTIVE_OPENERS = std::to_array<std::string_view>(
    {"one ought", "one should", "one must", "one is required", "it is required", "it is important",
     "it is necessary", "it is the duty", "we must", "we should", "everyone should", "all members",
     "members must", "members should", "agents should", "the collective should", "the board should",
     "the trustee should"});

/// They also catch the words built on them, such as "enforcement".
constexpr auto ENFORCEMENT_OPENERS = std::to_array<std::string_view>(
    {"enforce", "mandate", "require", "prohibit", "punish", "penalize", "compel", "coerce",
     "sanction", "treat as", "declare", "deem"});

// Gives the first entry, in list order, that the trimmed text begins with. No word boundary is
// asked for, and later words do not count: "Required repairs" matches "require", "We require
// repairs" does not. The view points into the constant list, so it outlives `lowered`.
std::optional<std::string_view> opener_of(std::string_view description, text::Phrases openers) {
    const auto lowered = text::lower(text::trim(description));
    for (const auto opener : openers) {
        if (lowered.starts_with(opener)) return opener;
    }
    return std::nullopt;
}

// An empty array means that nothing offends, which is also the case without connections.
Json other_than_boughs(const std::vector<Connection>& connections) {
    auto offending = Json::array();
    for (const auto& connection : connections) {
        if (!physics::is_bough(connection.id)) offending.push_back(connection.id);
    }
    return offending;
}

}  // namespace

// The rules do not exclude each other: "Enforce the rules" is both too short and opened by an
// enforcement verb, and gives two messages.
std::vector<std::string> validate_commitment(const Commitment& commitment) {
    std::vector<std::string> errors;
    if (text::is_blank(commitment.name)) errors.emplace_back("Name is required.");
    if (text::words(commitment.description).size() < LEAST_DESCRIPTION_WORDS) {
        errors.emplace_back("Description is too short. It must name what the contributor is "
                            "actively doing or building — a full phrase of at least six words.");
    }
    if (const auto phrase = opener_of(commitment.description, PRESCRIPTIVE_OPENERS)) {
        errors.push_back(fmt::format("Description opens with a universal prescription ('{}…'). "
                                     "Rewrite as what this specific contributor is currently "
                                     "doing: e.g. 'Delivering…', 'Maintaining…', 'Preserving…'.",
                                     *phrase));
    }
    if (const auto verb = opener_of(commitment.description, ENFORCEMENT_OPENERS)) {
        errors.push_back(
            fmt::format("Description opens with an enforcement verb ('{}…'). Enforcement "
                        "mechanisms are not ends — write the goal the enforcement serves instead.",
                        *verb));
    }
    if (commitment.track == engine::Track::Organization && text::is_blank(commitment.contributor)) {
        errors.emplace_back("Contributor tag is required on the org track. Every end must be "
                            "attributed to a specific agent.");
    }
    if (const auto ids = other_than_boughs(commitment.basal_connections); !ids.empty()) {
        errors.push_back(fmt::format("Invalid Bough connection(s): {}. Project nodes wire only to "
                                     "Bough nodes (BOUGH_*). Root nodes (ROOT_*) are reached "
                                     "automatically via propagation — never wire to them directly.",
                                     json::literal(ids)));
    }
    return errors;
}

}  // namespace velmora::web::graph_editing
