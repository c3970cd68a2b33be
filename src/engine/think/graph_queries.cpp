/*
 * Answers a phrase with the graph nodes nearest to it in meaning, as JSON text. Each search loads
 * its rows afresh and hands them, with its own two notes, to one shared template that cleans,
 * ranks and encodes them. Nothing is cached between calls, so a search sees the graph as it
 * stands. The tool handlers hold a driver of their own and run the searches with the default
 * limits.
 */
#include "engine/think/graph_queries.hpp"

#include <cstdint>
#include <vector>

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/ranking.hpp"
#include "graph_store/stored_values.hpp"
#include "support/clock.hpp"
#include "support/lists.hpp"
#include "support/record.hpp"
#include "support/text.hpp"

namespace velmora::engine::think {
namespace {

using graph_store::KuzuDriver;
using graph_store::ProjectStatus;

struct PresentEnd {
    std::string id;
    std::string kind;
    std::string name;
    std::string desc;
    std::string bough;
};
// The queries in present_ends return their columns in this order and without aliases, so a change
// to the fields must be matched there.
VELMORA_RECORD(PresentEnd, id, kind, name, desc, bough)

struct PastEnd {
    std::string name;
    std::string desc;
    std::string status;
    std::string when;
};
VELMORA_RECORD(PastEnd, name, desc, status, when)

std::vector<PresentEnd> present_ends(const KuzuDriver& driver) {
    auto ends = driver.query<PresentEnd>(
        "MATCH (b:PersonalEnd)-[:FURTHERS]->(bough:BasalEnd) WHERE bough.id STARTS WITH 'BOUGH_' "
        "RETURN b.id, 'Branch', b.name, b.desc_text, bough.id");
    // The query leaves the bough's id in this field, and the title replaces it here. The projects
    // are appended afterwards, so their empty bough never goes through end_label.
    for (auto& branch : ends) branch.bough = end_label(branch.bough, LabelStyle::Title);
    // A project without a status counts as active.
    lists::append(ends, driver.query<PresentEnd>(
                            "MATCH (p:Project) WHERE coalesce(p.status,'ACTIVE')='ACTIVE' "
                            "RETURN p.id, 'Project', p.name, p.desc_text, ''"));
    return ends;
}

std::vector<PastEnd> past_ends(const KuzuDriver& driver) {
    struct Row {
        std::string name;
        std::string desc;
        std::string status;
        std::int64_t completed_at = 0;
        std::int64_t released_at = 0;
    };
    const auto rows = driver.query<Row>(
        "MATCH (p:Project) WHERE p.status IN ['COMPLETED', 'RELEASED', 'ABANDONED'] "
        "RETURN p.name, p.desc_text, p.status, p.completed_at, p.released_at");
    return lists::map(rows, [](const Row& row) {
        // A completion time wins over a release time, and zero stands for no time: with 0 and 5000
        // the release is used, with 0 and 0 the month stays empty.
        const auto ended_at = row.completed_at != 0 ? row.completed_at : row.released_at;
        return PastEnd{row.name, row.desc, gloss_status(row.status),
                       ended_at == 0 ? "" : clock::format_local(clock::from_ms(ended_at), "%Y-%m")};
    });
}

struct Notes {
    std::string_view empty_graph;
    std::string_view no_match;
};

std::string no_matches(std::string_view note) {
    return json::dump(Json::object({{"matches", Json::array()}, {"note", std::string(note)}}));
}

// Takes the rows by value because it trims and erases them in place.
template <class End>
std::string search(std::vector<End> ends, std::string_view query, const SearchLimits& limits,
                   const Notes& notes) {
    for (auto& end : ends) {
        end.name = text::trim(end.name);
        end.desc = text::trim(end.desc);
    }
    // Nameless rows go before the emptiness test, so a graph that has no others gets the
    // empty_graph note.
    std::erase_if(ends, [](const End& end) { return end.name.empty(); });
    if (ends.empty()) return no_matches(notes.empty_graph);

    const auto phrase = text::trim(query);
    // A blank phrase is not encoded: it gets an empty vector, whose norm of 0 leads to the "Empty
    // query." note below. A failed encoding throws from value().
    const auto wanted = phrase.empty() ? embedding::Vector() : embedding::encode(phrase).value();
    if (embedding::norm(wanted) == 0.0) return no_matches("Empty query.");

    // Keeps the order of the ends, since the ranking refers back to them by index; nothing may be
    // erased from them after this point. Trimming turns "Run. " into "Run." when there is no
    // description.
    const auto texts = lists::map(
        ends, [](const End& end) { return text::trim_right(end.name + ". " + end.desc); });
    const auto ranking =
        rank_texts_by_cosine(wanted, texts, {.top_k = limits.top_k, .floor = limits.floor}).value();
    if (ranking.empty()) return no_matches(notes.no_match);

    const auto matches = lists::map(ranking, [&](const Ranked& each) { return ends[each.index]; });
    return json::dump(Json::object({{"matches", json::encode(matches)}}));
}

}  // namespace

std::string query_graph_semantic(const KuzuDriver& driver, std::string_view query,
                                 const SearchLimits& limits) {
    return search(
        present_ends(driver), query, limits,
        {.empty_graph = "Graph is empty.", .no_match = "No matches found in the graph for that."});
}

std::string query_past_ends(const KuzuDriver& driver, std::string_view query,
                            const SearchLimits& limits) {
    return search(past_ends(driver), query, limits,
                  {.empty_graph = "No completed or released ends in the graph yet.",
                   .no_match = "No matches found for that."});
}

ToolHandler query_graph_tool(KuzuDriver driver) {
    return {"query_graph", [driver = std::move(driver)](const Json& arguments) {
                return query_graph_semantic(driver, text_argument(arguments, "query"));
            }};
}

ToolHandler query_history_tool(KuzuDriver driver) {
    return {"query_history", [driver = std::move(driver)](const Json& arguments) {
                return query_past_ends(driver, text_argument(arguments, "query"));
            }};
}

std::string gloss_status(std::string_view status) {
    // Upper-casing lets a status match in any case. An empty or unknown one falls back to Active
    // and reads as "active".
    switch (from_word<ProjectStatus>(text::upper(status)).value_or(ProjectStatus::Active)) {
        case ProjectStatus::Completed: return "completed";
        case ProjectStatus::Released:
        case ProjectStatus::Abandoned: return "released (no longer being pursued)";
        default: return "active";
    }
}

}  // namespace velmora::engine::think
