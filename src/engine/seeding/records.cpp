/*
 * Turns loosely typed maps into Candidates and supplies the transcript rendering and session tag
 * that seeding uses. Reading is lenient: a field that cannot be read is left absent, so that each
 * later reader can apply its own default.
 */
#include "engine/seeding/records.hpp"

#include "support/clock.hpp"

namespace velmora::engine::seeding {
namespace {

std::vector<std::string> read_ids(json::Field ids) {
    // A single id written as plain text becomes a list of one; any other value is read as a list.
    const auto lone = ids.text_or();
    return lone.empty() ? ids.texts() : std::vector{lone};
}

}  // namespace

std::string render_narrative(const Transcript& narrative) {
    return render_transcript(narrative, {.speakers = {{EXPLORER_ROLE, "Explorer"}}});
}

Candidate read_candidate(const Json& map) {
    const json::Field given(&map);
    Candidate candidate{
        .name = given["name"].text(),
        .description = given["description"].text(),
        .basal_connections = read_ids(given["basal_connections"]),
        .strength = json::to_number(given["strength"].value()),
        .rationale = given["rationale"].text(),
        .needs_project_node = given["needs_project_node"].boolean(),
        .candidate_type = given["candidate_type"].text(),
        .action = from_word<CandidateAction>(given["action"].text_or()),
        .precision_met = given["precision_met"].boolean(),
    };
    // Set only when given, so that "not mentioned" stays distinct from an empty list.
    if (const auto hindered = given["hinders_connections"]; hindered.given()) {
        candidate.hinders_connections = read_ids(hindered);
    }
    // The outer level records that the key was there and the inner one whether it held a text, so
    // a key without a usable id still differs from a missing key.
    if (const auto id = given["node_id"]; !id.absent()) candidate.node_id.emplace(id.text());
    return candidate;
}

std::string make_session_tag() {
    // The time has a resolution of one second, so two calls within the same second return equal
    // tags.
    return "VELMORA_" + clock::format_local(clock::now(), "%Y%m%d%H%M%S");
}

}  // namespace velmora::engine::seeding
