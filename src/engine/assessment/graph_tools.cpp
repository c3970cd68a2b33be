/*
 * Gives the model a few read-only queries over one person's commitments and tensions. The schemas
 * tell the model what it may call, and the executor routes each call by the same name constants to
 * a reader. A reader queries the graph and fills plain records, which are then encoded as JSON. An
 * error during a read becomes text for the model instead of ending its run.
 */
#include "engine/assessment/graph_tools.hpp"

#include <map>
#include <utility>

#include "engine/assessment/prompts.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/tool_dispatch.hpp"
#include "physics/ends.hpp"
#include "support/lists.hpp"
#include "support/record.hpp"
#include "support/text.hpp"

namespace velmora::engine::assessment {
namespace {

using graph_store::KuzuDriver;
using TextPair = std::pair<std::string, std::string>;

constexpr char ALL_COMMITMENTS[] = "get_all_commitments";
constexpr char BOUGH_COMMITMENTS[] = "get_bough_commitments";
constexpr char EXISTING_TENSIONS[] = "get_existing_tensions";
// Applied after trimming, so surrounding blanks do not use up the length.
constexpr std::size_t DESCRIPTION_LENGTH = 80;

struct Commitment {
    std::string name;
    std::string desc;
    // Set only on the Leaves of the full listing; Branches and the listing for one Bough leave it
    // unset.
    Omittable<std::vector<std::string>> wired_to;
};
VELMORA_RECORD(Commitment, name, desc, wired_to)

struct Commitments {
    // Set only when the listing is for a single Bough.
    Omittable<std::string> bough;
    std::vector<Commitment> leaves;
    std::vector<Commitment> branches;
};
VELMORA_RECORD(Commitments, bough, leaves, branches)

struct Tension {
    std::string commitment;
    std::string hinders;
};
VELMORA_RECORD(Tension, commitment, hinders)

struct Tensions {
    std::vector<Tension> tensions;
};
VELMORA_RECORD(Tensions, tensions)

std::vector<Commitment> commitments(const KuzuDriver& driver, std::string_view query,
                                    const database::Parameters& parameters = {}) {
    // Columns are read by position, so every query passed here must return the name first and the
    // description second.
    return lists::map(driver.query<TextPair>(query, parameters), [](const TextPair& row) {
        return Commitment{text::trim(row.first),
                          text::head(text::trim(row.second), DESCRIPTION_LENGTH)};
    });
}

/// The labels of the ends that each active Leaf furthers, by the Leaf's name.
std::map<std::string, std::vector<std::string>> leaf_wiring(const KuzuDriver& driver) {
    // The query gives one row per edge, so a Leaf that furthers two ends arrives twice and its
    // labels gather under one key. Keys are trimmed just as commitments() trims names; otherwise
    // the lookup by Leaf name would miss.
    std::map<std::string, std::vector<std::string>> wiring;
    for (const auto& [leaf, end] :
         driver.query<TextPair>("MATCH (p:Project)-[:FURTHERS]->(b:BasalEnd) "
                                "WHERE coalesce(p.status,'ACTIVE')='ACTIVE' "
                                "RETURN p.name AS leaf, b.id AS bough ORDER BY p.name, b.id")) {
        wiring[text::trim(leaf)].push_back(end_label(end, LabelStyle::BoughOrId));
    }
    return wiring;
}

Commitments all_commitments(const KuzuDriver& driver) {
    Commitments found;
    // A project without a status counts as active. The limit applies after sorting, so a larger
    // graph shows its first fifteen names in order.
    found.leaves =
        commitments(driver, "MATCH (p:Project) WHERE coalesce(p.status,'ACTIVE')='ACTIVE' "
                            "RETURN p.name AS name, p.desc_text AS desc_val "
                            "ORDER BY p.name LIMIT 15");
    found.branches = commitments(driver, "MATCH (b:PersonalEnd) "
                                         "RETURN b.name AS name, b.desc_text AS desc_val "
                                         "ORDER BY b.name LIMIT 10");
    auto wiring = leaf_wiring(driver);
    // Indexing creates an empty list for a Leaf that furthers no end, so the model sees it as
    // unwired rather than without the information.
    for (auto& leaf : found.leaves) leaf.wired_to = wiring[leaf.name];
    return found;
}

// The id is matched exactly and must already be in the graph's spelling; the executor normalises
// it first. Neither query has a limit, unlike those of the full listing.
Commitments bough_commitments(const KuzuDriver& driver, std::string_view bough) {
    return {.bough = end_label(bough, LabelStyle::BoughOrId),
            .leaves = commitments(driver,
                                  "MATCH (p:Project)-[:FURTHERS]->(b:BasalEnd) "
                                  "WHERE b.id = $bid AND coalesce(p.status,'ACTIVE')='ACTIVE' "
                                  "RETURN p.name AS name, p.desc_text AS desc_val ORDER BY p.name",
                                  {{"bid", bough}}),
            .branches = commitments(driver,
                                    "MATCH (pe:PersonalEnd)-[:FURTHERS]->(b:BasalEnd) "
                                    "WHERE b.id = $bid "
                                    "RETURN pe.name AS name, pe.desc_text AS desc_val "
                                    "ORDER BY pe.name",
                                    {{"bid", bough}})};
}

Tensions existing_tensions(const KuzuDriver& driver) {
    Tensions found;
    for (const auto& [leaf, end] :
         driver.query<TextPair>("MATCH (a:Project)-[:HINDERS]->(b:BasalEnd) "
                                "WHERE coalesce(a.status,'ACTIVE')='ACTIVE' "
                                "RETURN a.name AS src, b.id AS target ORDER BY a.name LIMIT 12")) {
        // Nameless rows are dropped after the query's limit, so fewer than twelve tensions can
        // come back even when the graph holds more.
        if (!leaf.empty()) found.tensions.push_back({leaf, end_label(end, LabelStyle::BoughOrId)});
    }
    return found;
}

// Runs one reader to completion before returning, which is why its arguments can be captured by
// reference.
template <class Read, class... Arguments>
std::string answer_with(Read read, const Arguments&... arguments) {
    const auto found = attempt([&] { return read(arguments...); });
    return found ? json::dump(json::encode(*found))
                 : fmt::format("[query error: {}]", found.error().message);
}

}  // namespace

// The names must match the keys in decide_tool_executor, or the model would be offered a tool that
// cannot be dispatched; the shared constants keep them equal.
std::vector<ToolSchema> decide_tool_schemas() {
    return {
        {ALL_COMMITMENTS, std::string(prompts::all_commitments_tool)},
        {BOUGH_COMMITMENTS,
         std::string(prompts::bough_commitments_tool),
         {{"bough_id", "The Bough to query. One of: " + bough_id_list()}}},
        {EXISTING_TENSIONS, std::string(prompts::tensions_tool)},
    };
}

ToolExecutor decide_tool_executor(const KuzuDriver& driver) {
    // Each handler copies the driver, because the executor outlives this call and must not hold
    // the caller's reference.
    const auto for_bough = [driver](const Json& arguments) {
        // Trimming and upper-casing accept an id that the model wrote loosely. Only the prefix is
        // then checked, so an id that merely looks right reaches the queries and finds nothing.
        const auto bough = text::upper(text::trim(text_argument(arguments, "bough_id")));
        if (!bough.starts_with(physics::BOUGH_PREFIX)) return tool_error("Invalid bough_id");
        return answer_with(bough_commitments, driver, bough);
    };
    return dispatch_tools(
        {{ALL_COMMITMENTS, [driver](const Json&) { return answer_with(all_commitments, driver); }},
         {BOUGH_COMMITMENTS, for_bough},
         {EXISTING_TENSIONS,
          [driver](const Json&) { return answer_with(existing_tensions, driver); }}},
        UnknownTool::AsText);
}

}  // namespace velmora::engine::assessment
