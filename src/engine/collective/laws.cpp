/*
 * Stores ratified laws and carries their effects over to existing Projects. Ratifying writes the
 * law; the cascade then shows a model the active Projects and returns those it names, without
 * writing. A person's decision on one Project comes back as a separate request: keep changes
 * nothing, retire blocks the Project, and transform blocks it and adds a replacement derived from
 * it. Retire and transform write in one transaction and recalculate the geometry after it. The
 * steps are linked just by the ids that the caller passes on.
 */
#include "engine/collective/laws.hpp"

#include <cstdint>

#include "engine/collective/prompts.hpp"
#include "engine/foundation/bootstrap.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/new_leaf.hpp"
#include "engine/foundation/replies.hpp"
#include "graph_store/stored_values.hpp"
#include "graph_store/upsert.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/ids.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::collective {
namespace {

using graph_store::KuzuDriver;

// Used both for the replacement's own properties and for each of its FURTHERS edges, so the two
// agree.
constexpr double REPLACEMENT_WEIGHT = 0.8;

// `apply_cascade_decision` trims and lowers the person's text before matching it against these
// words, so they must stay in lower case.
enum class Choice { Keep, Retire, Transform };
VELMORA_WORDS(Choice, {Choice::Keep, "keep"}, {Choice::Retire, "retire"},
              {Choice::Transform, "transform"})

struct Candidate {
    std::string id;
    std::string name;
    std::string description;
    std::string contributor;
};

// A Project without a stored status counts as active. One without a name goes by its id, both in
// the prompt and in the resulting entry.
std::vector<Candidate> active_projects(const KuzuDriver& driver) {
    auto projects =
        driver.query<Candidate>("MATCH (p:Project) WHERE coalesce(p.status, 'ACTIVE') = 'ACTIVE' "
                                "RETURN p.id, p.name, p.desc_text, p.contributor");
    for (auto& project : projects) project.name = text::or_else(project.name, project.id);
    return projects;
}

// One line of the prompt, such as "[PROJ_1] Garden — Grow food (contributor: ann)". The id comes
// first because the model has to return it for `entries_for` to find the Project. Empty parts are
// left out, and the description is cut to 120 to keep a long list short.
std::string describe(const Candidate& project) {
    auto line = fmt::format("[{}] {}", project.id, project.name);
    if (!project.description.empty()) line += " — " + text::head(project.description, 120);
    if (!project.contributor.empty()) line += " (contributor: " + project.contributor + ")";
    return line;
}

// An empty array is a valid answer, meaning that no Project is affected. A reply that is not an
// array is a failure, so that an unreadable answer is not taken for "none affected". The failure
// carries the call's own message if the call failed, and a fixed text if the reply came but could
// not be used.
Result<Json> ask_which_are_affected(std::string_view law_text,
                                    const std::vector<Candidate>& candidates) {
    const auto prompt =
        fill(prompts::law_cascade, {
                                       {"law_text", law_text},
                                       {"projects", text::join(candidates, "\n", describe)},
                                   });
    const auto reply = call_llm(prompt, {.call_type = CallType::Light, .max_tokens = 2000});
    if (auto answer = safe_atomic_parse(reply); answer && answer->is_array()) {
        return *std::move(answer);
    }
    console::line("[LAW CASCADE]: LLM parse failed — raw: {}",
                  text::head(reply.text_or_empty(), 200));
    return Failure{reply.failed() ? reply.failure()->message
                                  : "the model's list of affected projects could not be read"};
}

// Takes just the id and the reason from the model; name and contributor come from the candidate.
// An id that is not among the candidates is skipped, so an invented Project cannot reach the
// person who decides. An id that the model repeats gives an entry each time.
std::vector<CascadeEntry> entries_for(const Json& flagged,
                                      const std::vector<Candidate>& candidates) {
    std::vector<CascadeEntry> entries;
    for (const auto& element : flagged) {
        const auto id = json::field(element, "node_id").plain_or();
        if (const auto* project = lists::find(candidates, id, &Candidate::id)) {
            entries.push_back({.node_id = id,
                               .name = project->name,
                               .contributor = project->contributor,
                               .reason = json::field(element, "reason").plain_or()});
        } else {
            console::line("[LAW CASCADE]: LLM returned unknown node_id '{}' — skipped.", id);
        }
    }
    return entries;
}

// Makes two separate writes, so it has to run inside the caller's transaction. The shared `time`
// makes `blocked_at` equal to the edge's `created_at`. The edge is created and not merged, so
// blocking a Project again under the same law adds another.
void block_project(const KuzuDriver& driver, const CascadeDecision& request, std::int64_t time) {
    driver.execute("MATCH (n:Project {id: $nid}) SET n.status = 'BLOCKED', n.blocked_at = $ts",
                   {{"nid", request.node_id}, {"ts", time}});
    driver.execute("MATCH (law:RatifiedLaw {id: $lid}), (n:Project {id: $nid}) "
                   "CREATE (law)-[:CONSTRAINS {created_at: $ts}]->(n)",
                   {{"lid", request.law_id}, {"nid", request.node_id}, {"ts", time}});
}

// Needs the caller's transaction, as the node and its edges are separate writes. Returns the new
// Project's id.
std::string add_replacement(const KuzuDriver& driver, const CascadeDecision& request,
                            std::int64_t time) {
    // The replacement stays with the old Project's contributor and keeps its attribution.
    const auto [contributor, attributed_by] =
        driver
            .query_one<std::pair<std::string, std::string>>(
                "MATCH (n:Project {id: $nid}) RETURN n.contributor, n.attributed_by",
                {{"nid", request.node_id}})
            .value_or(std::pair("", ""));
    const auto id = random_id("PROJ_", 12);
    // Without a description, the name serves as one.
    const auto description = text::or_else(request.transform_desc, request.transform_name);
    auto leaf = new_leaf_properties(request.transform_name, description, REPLACEMENT_WEIGHT, time);
    leaf.set("contributor", contributor);
    leaf.set("attributed_by", attributed_by);
    // The node has to be written before the edges, since their MATCH looks it up by id and would
    // otherwise create nothing.
    graph_store::upsert_node(driver, "Project", id, leaf);
    driver.execute("MATCH (new_p:Project {id: $nid}), (old_p:Project {id: $oid}) "
                   "CREATE (new_p)-[:DERIVED_FROM {law_id: $lid, created_at: $ts}]->(old_p)",
                   {{"nid", id}, {"oid", request.node_id}, {"lid", request.law_id}, {"ts", time}});
    // An id that matches no BasalEnd adds no edge and raises no error; an id listed twice adds
    // two.
    for (const auto& end_id : request.transform_boughs) {
        driver.execute(
            "MATCH (p:Project {id: $pid}), (b:BasalEnd {id: $bid}) "
            "CREATE (p)-[:FURTHERS {weight: $weight, created_at: $ts}]->(b)",
            {{"pid", id}, {"bid", end_id}, {"weight", REPLACEMENT_WEIGHT}, {"ts", time}});
    }
    return id;
}

CascadeOutcome retire(const KuzuDriver& driver, const CascadeDecision& request) {
    driver.transaction([&] { block_project(driver, request, clock::now_ms()); });
    // Runs after the transaction, so it works from the blocked status already written. If it
    // throws, the block remains.
    recalculate_holarchic_geometry(driver);
    console::line("[CASCADE RETIRE]: {} → BLOCKED. CONSTRAINS edge from {} created.",
                  request.node_id, request.law_id);
    return {};
}

Result<CascadeOutcome> transform(const KuzuDriver& driver, const CascadeDecision& request) {
    // Checked before the transaction, so a refusal leaves the old Project unblocked.
    if (request.transform_name.empty()) {
        return Failure{"transform_name is required for TRANSFORM decision"};
    }
    // Blocking and replacing share one transaction: if the replacement cannot be written, the old
    // Project is not left blocked without a successor. One `time` stamps both.
    const auto id = driver.transaction([&] {
        const auto time = clock::now_ms();
        block_project(driver, request, time);
        return add_replacement(driver, request, time);
    });
    recalculate_holarchic_geometry(driver);
    console::line("[CASCADE TRANSFORM]: {} → BLOCKED; new node {} ('{}') created.", request.node_id,
                  id, request.transform_name);
    return CascadeOutcome{id};
}

}  // namespace

std::string create_ratified_law(const KuzuDriver& driver, const NewLaw& law) {
    const auto id = random_id("LAW_", 16);
    const auto time = clock::now_ms();
    driver.transaction([&] {
        driver.execute("CREATE (:RatifiedLaw {id: $id, content: $content, proposer_id: $pid, "
                       "context_id: $cid, ratified_at: $ts})",
                       {{"id", id},
                        {"content", law.law_text},
                        {"pid", law.proposer_id},
                        {"cid", law.context_id},
                        {"ts", time}});
        // Leaves just the lambda; the law created above is still committed.
        if (law.manifold_point_id.empty()) return;
        driver.execute(
            "MATCH (mp:ManifoldPoint {id: $mid}) SET mp.is_ratified = true, mp.ratified_at = $ts",
            {{"mid", law.manifold_point_id}, {"ts", time}});
    });
    console::line("[LAW CASCADE]: RatifiedLaw created — {}", id);
    return id;
}

bool law_exists(const KuzuDriver& driver, std::string_view law_id) {
    return graph_store::node_exists(driver, {"RatifiedLaw", law_id});
}

// An unknown law and a graph without active Projects both return an empty list without calling the
// model, so a failure here comes from the model's answer.
Result<std::vector<CascadeEntry>> run_law_cascade(const KuzuDriver& driver,
                                                  std::string_view law_id) {
    const auto law_text = driver.query_one<std::string>(
        "MATCH (law:RatifiedLaw {id: $lid}) RETURN law.content", {{"lid", law_id}});
    if (!law_text) {
        console::line("[LAW CASCADE]: Law {} not found.", law_id);
        return std::vector<CascadeEntry>{};
    }
    const auto candidates = active_projects(driver);
    if (candidates.empty()) {
        console::line("[LAW CASCADE]: No active ends in graph — cascade is a no-op.");
        return std::vector<CascadeEntry>{};
    }
    // The candidates read above serve both the prompt and the matching of the reply, so the ids
    // are checked against the list that the model saw.
    const auto flagged = ask_which_are_affected(*law_text, candidates);
    if (!flagged) return flagged.error();

    auto entries = entries_for(*flagged, candidates);
    console::line("[LAW CASCADE]: {} end(s) flagged as potentially affected.", entries.size());
    return entries;
}

Result<CascadeOutcome> apply_cascade_decision(const KuzuDriver& driver,
                                              const CascadeDecision& request) {
    // " Retire " becomes "retire". An unknown word is refused before the graph is read, and the
    // message shows the word in this cleaned form.
    const auto word = text::trim(text::lower(request.decision));
    const auto choice = from_word<Choice>(word);
    if (!choice) return Failure{fmt::format("Unknown decision '{}'", word)};
    // Without this check the MATCH on a missing Project would block nothing, and the call would
    // still report success.
    if (!graph_store::node_exists(driver, {"Project", request.node_id})) {
        return Failure{fmt::format("Node '{}' not found as Project", request.node_id)};
    }
    if (choice == Choice::Retire) return retire(driver, request);
    if (choice == Choice::Transform) return transform(driver, request);
    // Keep prints this line and writes nothing to the graph, not even a CONSTRAINS edge.
    console::line("[CASCADE KEEP]: {} — constraint noted, end remains ACTIVE.", request.node_id);
    return CascadeOutcome{};
}

}  // namespace velmora::engine::collective
