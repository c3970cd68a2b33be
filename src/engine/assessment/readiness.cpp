/*
 * Judges whether graphs hold enough commitments for the decision at hand. A model first names the
 * Boughs concerned, the graph then tells which of them have Leaves, and the share of empty ones
 * sets the status. A group's status is built from its members' statuses. A separate call puts into
 * words why the empty Boughs matter.
 */
#include "engine/assessment/readiness.hpp"

#include "engine/assessment/prompts.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "graph_store/coverage.hpp"
#include "physics/ends.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::assessment {
namespace {

std::string option_lines(const std::vector<Option>& options) {
    return text::join(options, "\n", [](const Option& option) {
        return fmt::format("- {}: {}", option.name, option.desc);
    });
}

std::string domain_line(std::string_view bough) {
    return fmt::format("- {} ({})", end_label(bough, LabelStyle::BoughOrId), bough);
}

// The comparison is strict: of eight implicated Boughs, four empty ones give Gaps, since 4 is not
// above 8 * 0.5, while five give Vacuum.
ReadinessStatus status_for(std::size_t implicated, std::size_t empty) {
    if (static_cast<double>(empty) > static_cast<double>(implicated) * VACUUM_FRACTION) {
        return ReadinessStatus::Vacuum;
    }
    return empty > 0 ? ReadinessStatus::Gaps : ReadinessStatus::Ready;
}

}  // namespace

std::vector<std::string> identify_implicated_boughs(const std::vector<Option>& options,
                                                    std::string_view situation) {
    const auto prompt =
        fill(prompts::implicated_boughs,
             {{"options", option_lines(options)},
              {"situation", prompt_section("SITUATION:\n", text::trim(situation))}});
    if (const auto reply = ask_map(prompt, {.call_type = CallType::Scribe, .max_tokens = 256})) {
        // Ids that are not Boughs are dropped before the test for emptiness, so a reply of nothing
        // but invented names counts as naming none.
        auto named = lists::filter(json::field(*reply, "boughs").texts(), physics::is_bough);
        if (!named.empty()) return named;
    }
    // Reached after a failed call as well. The check then widens to every Bough, and the list
    // returned is never empty.
    return {physics::BOUGH_IDS.begin(), physics::BOUGH_IDS.end()};
}

Readiness check_graph_readiness(const std::vector<Option>& options,
                                const graph_store::KuzuDriver& driver, std::string_view situation) {
    const auto implicated = identify_implicated_boughs(options, situation);
    const auto boughs = graph_store::get_leafy_boughs(driver, implicated);
    return {.status = status_for(implicated.size(), boughs.empty_ids.size()),
            .implicated_boughs = implicated,
            .empty_boughs = boughs.empty_ids,
            .wired_boughs = boughs.leafy_ids};
}

CollectiveReadiness check_collective_readiness(const std::vector<Option>& options,
                                               const std::vector<Participant>& participants,
                                               std::string_view situation) {
    CollectiveReadiness group;
    for (const auto& [name, driver] : participants) {
        // The model is asked afresh for each person, so the implicated Boughs can differ between
        // members for the same options.
        const auto readiness = check_graph_readiness(options, driver, situation);
        group.by_person.set(name, readiness);
        if (readiness.status == ReadinessStatus::Vacuum) group.blocked.push_back(name);
        if (readiness.status == ReadinessStatus::Gaps) group.gap_persons.push_back(name);
    }
    // The overall status starts as Blocked and is changed only here, so a single vacuum blocks the
    // group however ready the others are. Gaps in one graph likewise keep the group from being
    // Ready.
    if (group.blocked.empty()) {
        group.overall = group.gap_persons.empty() ? GroupStatus::Ready : GroupStatus::Gaps;
    }
    return group;
}

OrderedMap<std::string, std::string> explain_bough_gaps(
    const std::vector<Option>& options, const std::vector<std::string>& empty_boughs) {
    // Nothing to explain, so the model call is spared.
    if (empty_boughs.empty()) return {};
    const auto prompt =
        fill(prompts::bough_gaps, {{"options", option_lines(options)},
                                   {"domains", text::join(empty_boughs, "\n", domain_line)}});
    OrderedMap<std::string, std::string> sentences;
    // Any map is taken as it stands, even one that leaves out some of the Boughs asked about; the
    // fixed sentences below do not fill in single omissions.
    if (const auto reply = ask_map(prompt, {.call_type = CallType::Scribe, .max_tokens = 600})) {
        for (const auto& [bough, sentence] : reply->items()) {
            sentences.set(bough, json::Field(&sentence).plain_or());
        }
        return sentences;
    }
    for (const auto& bough : empty_boughs) {
        sentences.set(bough, fmt::format("Your {} commitments are not represented in your graph.",
                                         end_label(bough, LabelStyle::BoughOrId)));
    }
    return sentences;
}

}  // namespace velmora::engine::assessment
