/*
 * Places a new end by asking a model and then forcing the answer into known values. Both public
 * functions fill a prompt, send it through ask_placement and fall back to fixed or inherited
 * values when that returns nothing. Ids that the model names are checked against the physics
 * tables before use, so an invented one is replaced and not passed on.
 */
#include "engine/seeding/placement.hpp"

#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/two_call_turn.hpp"
#include "engine/seeding/prompts.hpp"
#include "physics/ends.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::seeding {
namespace {

// Used only when there is no answer; an answer that leaves the strength out keeps it absent.
constexpr double INDIRECT_SUPPORT = 0.5;
// A char array converts implicitly to the std::string in EndClassification, which a string_view
// would not.
constexpr char DEFAULT_BOUGH[] = "BOUGH_UNDERSTANDING";

/// Nothing, and a line on the console, unless the model answered with a map that says something.
std::optional<Json> ask_placement(std::string_view prompt, const CallOptions& options,
                                  std::string_view error_tag) {
    auto answer = ask_structure(prompt, options, error_tag);
    if (!answer) return std::nullopt;
    // An empty map counts as no answer, so callers need to test only one condition before they use
    // their fallback.
    if (!answer->empty()) return std::optional<Json>(*std::move(answer));
    console::line("{}the reply holds no readable answer", error_tag);
    return std::nullopt;
}

std::string ratified_ends_block(const std::vector<RatifiedEnd>& ends) {
    std::vector<std::string> lines;
    for (const auto& [branch_name, bough_id] : ends) {
        // An end without a name would give the model a line with only a bough id, so it is left
        // out.
        if (!branch_name.empty())
            lines.push_back(fmt::format("  - {} ({})", branch_name, bough_id));
    }
    return fill_if_given(prompts::project_end_ratified, {{"ends", text::join(lines, "\n")}});
}

}  // namespace

Candidate run_subtask_wiring(const Subtask& subtask) {
    const auto prompt =
        fill(prompts::subtask_wiring,
             {
                 {"parent_name", subtask.parent_name},
                 {"parent_description", subtask.parent_description},
                 {"parent_ids",
                  text::or_else(text::join(subtask.parent_basal_ids, ", "), "none identified")},
                 {"name", subtask.subtask_name},
                 {"description", subtask.subtask_description},
             });
    const auto answer = ask_placement(
        prompt, {.call_type = CallType::E2Seed, .max_tokens = 500, .temperature = 0.1},
        "[SUBTASK WIRING ERROR]: ");
    auto candidate = answer ? read_candidate(*answer)
                            : Candidate{.description = subtask.subtask_description,
                                        .strength = INDIRECT_SUPPORT};

    // Keeps only ids that find_end knows, then takes the first. If the model gives an unknown id
    // followed by a known one, the known one is wired; if it gives none that is known, the
    // parent's first is. A parent without ends leaves the list empty.
    const auto named = lists::filter(candidate.basal_connections, physics::find_end);
    candidate.basal_connections = lists::first(named.empty() ? subtask.parent_basal_ids : named, 1);
    // Overrides any name in the answer, so the Leaf keeps the name that the caller gave.
    candidate.name = subtask.subtask_name;
    // These three fill in only what is absent, so an explicit false or an update from the model
    // stands.
    if (!candidate.needs_project_node) candidate.needs_project_node = true;
    if (!candidate.action) candidate.action = CandidateAction::New;
    // Makes the field present but without an id, which differs from leaving it absent.
    if (!candidate.node_id) candidate.node_id.emplace();
    return candidate;
}

EndClassification classify_project_end(const ProposedEnd& end) {
    const auto prompt = fill(
        prompts::project_end,
        {
            {"leaf_name", end.leaf_name},
            {"leaf_desc", text::or_else(end.leaf_desc, "(none provided)")},
            {"branch_name", end.branch_name},
            {"brief", fill_if_given(prompts::project_end_brief, {{"brief", end.project_brief}})},
            {"ratified_ends", ratified_ends_block(end.existing_ratified_ends)},
        });
    const auto answer = ask_placement(
        prompt, {.call_type = CallType::Scribe, .max_tokens = 300, .temperature = 0.1},
        "[PROJECT END CLASSIFY ERROR]: ");
    if (!answer) {
        return {DEFAULT_BOUGH, "(automatic classification unavailable — review before ratifying)"};
    }
    const auto bough_id = json::field(*answer, "bough_id").text_or();
    // An unknown bough is replaced by the default, but the model's note is kept, so the note may
    // speak of a different bough than the one returned.
    return {physics::is_bough(bough_id) ? bough_id : DEFAULT_BOUGH,
            text::trim(json::field(*answer, "coherence_note").text_or())};
}

}  // namespace velmora::engine::seeding
