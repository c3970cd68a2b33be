/*
 * Takes one message in which a person names projects, has the model extract them as candidates,
 * and then has a second call word the confirmation. Extraction is lenient: entries that are not
 * objects are dropped, and with nothing left the turn still gets a reply. Nothing is stored here;
 * the candidates are returned next to the response text.
 */
#include "engine/think/e3_turn.hpp"

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/think/prompts.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::think {
namespace {

using seeding::Candidate;

std::string narrative_block(const Transcript& narrative, std::string_view name) {
    if (narrative.empty()) return "";
    const auto speaker = text::title(name);
    return fmt::format("\nPRIOR CONVERSATION (E1 narrative — for context only):\n{}\n",
                       render_transcript(narrative, {.speakers = {{EXPLORER_ROLE, "Explorer"}},
                                                     .others = speaker}));
}

// In an object, "candidates" is read only if the key "projects" is absent; other replies go
// through read_list. If that fails too, the null value yields no candidates.
Json project_list(const Reply& reply) {
    if (reply.json() && reply.json()->is_object()) {
        const auto projects = json::field(*reply.json(), "projects");
        return (projects.absent() ? json::field(*reply.json(), "candidates") : projects).value();
    }
    return read_list(reply, "[E3 EXTRACTION ERROR]: ").value_or(Json());
}

std::string confirm(const std::vector<Candidate>& candidates, std::string_view name) {
    const auto projects = text::join(candidates, ", ", [](const Candidate& candidate) {
        return fmt::format("\"{}\"", candidate.name.value_or("?"));
    });
    // The choice of prompt follows the candidates, so a turn that captured nothing is not
    // confirmed as though it had.
    const auto prompt =
        fill(candidates.empty() ? prompts::e3_nothing_captured : prompts::e3_captured,
             {{"name", name}, {"projects", projects}});
    const auto reply =
        call_llm(
            prompt,
            {.use_json = false, .max_tokens = 200, .temperature = 0.5, .thinking = Thinking::Low})
            .text_or_empty();
    // A failed call has an empty text and so ends in the same fixed sentence as a blank answer.
    return text::is_blank(reply) ? "Got it. Anything else to add, or type ‘done’ to finish."
                                 : reply;
}

}  // namespace

E3Turn run_e3_turn(std::string_view user_input,
                   const std::vector<FoundationalEnd>& foundational_ends,
                   std::string_view contributor_name, const Transcript& narrative) {
    const auto name = text::or_else(contributor_name, "the person");
    const auto ends = text::join(foundational_ends, "\n", [](const FoundationalEnd& end) {
        return fmt::format("  - \"{}\" — {}", end.name, end.description);
    });
    const auto prompt =
        fill(prompts::e3_extraction, {{"name", name},
                                      {"ends", ends},
                                      {"narrative", narrative_block(narrative, name)},
                                      {"message", user_input},
                                      {"bough_ids", bough_id_list()}});
    // Kept in a named variable because the json::Field below points at it.
    const Json projects = project_list(call_llm(prompt, {.max_tokens = 2000, .temperature = 0.2}));
    // Filtering comes before read_candidate, which therefore gets objects only: a list of one
    // object and one string gives one candidate.
    const auto candidates = lists::map(
        lists::filter(json::Field(&projects).items(), &Json::is_object), seeding::read_candidate);
    return {confirm(candidates, name), candidates};
}

}  // namespace velmora::engine::think
