/*
 * Asks the model to turn an interview into candidate Branches. The narrative, the existing nodes
 * and the Bough ids are filled into one prompt, and the reply is read as a list of proposals. That
 * list is then cut down to one candidate for each Bough. A failed call and an unreadable reply
 * both end as a `Failure`, while an empty list is a success with no candidates.
 */
#include "engine/seeding/distillation.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/seeding/prompts.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"

namespace velmora::engine::seeding {
namespace {

std::string existing_nodes_block(const std::vector<ExistingNode>& nodes) {
    const auto listed = text::join(nodes, "\n", [](const ExistingNode& node) {
        return fmt::format(R"(  - id: "{}" | name: "{}" | desc: {})", node.id, node.name,
                           node.description);
    });
    return fill_if_given(prompts::distillation_existing_nodes, {{"nodes", listed}});
}

// Accepts an object with a "candidates" array. When that field holds no array, or the reply has no
// JSON, `read_list` has the last word.
std::optional<Json> proposals_in(const Reply& reply) {
    if (reply.json()) {
        const auto& wrapped = json::field(*reply.json(), "candidates").value();
        if (wrapped.is_array()) return std::optional<Json>(wrapped);
    }
    return read_list(reply);
}

std::vector<Candidate> first_for_each_bough(const Json& proposals) {
    std::vector<Candidate> kept;
    for (const auto& proposal : proposals) {
        if (!proposal.is_object()) continue;
        auto candidate = read_candidate(proposal);
        // Cutting to one connection must come before the comparison. Otherwise [A, B] and [A]
        // would differ, though both belong to A. Proposals with [A, B], [A], [], [C] and [] leave
        // the first, third and fourth, because two empty lists are equal too. Names and
        // descriptions play no part.
        candidate.basal_connections = lists::first(candidate.basal_connections, 1);
        if (lists::contains(kept, candidate.basal_connections, &Candidate::basal_connections)) {
            console::line(
                "[E2 DEDUP]: '{}' dropped — functionally equivalent to an earlier candidate.",
                candidate.name.value_or("?"));
        } else {
            kept.push_back(std::move(candidate));
        }
    }
    return kept;
}

}  // namespace

Result<std::vector<Candidate>> run_e2_distillation(const Transcript& narrative,
                                                   const std::vector<ExistingNode>& existing_nodes,
                                                   std::string_view contributor_id) {
    const auto prompt =
        fill(prompts::distillation,
             {
                 {"existing_nodes", existing_nodes_block(existing_nodes)},
                 {"transcript", render_narrative(narrative)},
                 {"bough_ids", bough_id_list()},
                 {"org_tier", contributor_id.empty() ? "" : prompts::distillation_org_tier},
             });
    const auto reply =
        call_llm(prompt, {.call_type = CallType::E2Seed, .max_tokens = 4000, .temperature = 0.3});
    // Checked before the reply is read, so that the caller gets the call's own message and not the
    // one about an unreadable list.
    if (reply.failed()) return Failure{reply.failure()->message};
    if (const auto proposals = proposals_in(reply)) return first_for_each_bough(*proposals);

    const Failure unreadable{"the reply holds no list of candidates"};
    console::line("[E2 DISTILLATION ERROR]: {}", unreadable.message);
    return unreadable;
}

}  // namespace velmora::engine::seeding
