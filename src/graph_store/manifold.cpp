/*
 * Seeds the BasalEnd nodes and the relationships between them, and reads them back for other code.
 * `initialize_manifold_schema_kuzu` works in one transaction: `SeededEnds` restores the nodes
 * first, then `SeededLinks` restores the relationships that join them. Both ask a `StoredRows`
 * whether the graph already holds the wanted values and write only where it does not. The readers
 * below share the count of ends as their test of completeness, and none of them repairs what it
 * finds except `seed_missing_manifold`.
 */
#include "graph_store/manifold.hpp"

#include "graph_store/reported.hpp"
#include "graph_store/upsert.hpp"
#include "physics/ends.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::graph_store {
namespace {

constexpr std::string_view BASAL_END = "BasalEnd";

// `links` refers to a table in `physics` and does not copy it, so that table must have static
// storage. `type` is written as a property of the RESONATES_WITH relationship and is not the
// relationship's own type.
struct SeededRing {
    const physics::Ring& links;
    std::string_view type;
    double weight;
};

constexpr SeededRing RINGS[] = {
    {physics::PILLAR_RING, "PILLAR_RING", physics::SEEDED_WEIGHTS.pillar_ring},
    {physics::FOUNDATION_COUPLING, "FIELD_COUPLING", physics::SEEDED_COUPLING_WEIGHT},
    {physics::BOUGH_RING, "BOUGH_RING", physics::SEEDED_WEIGHTS.bough_ring},
};

/// Rows as stored, read once when first asked about. Every session begins by seeding, and
/// rewriting costs the engine milliseconds and fresh pages of the file, so only what is missing or
/// differs is written.
class StoredRows {
public:
    /// `match` returns the keys of a row, and binds `variable` to what holds its properties.
    StoredRows(const KuzuDriver& driver, std::string match, char variable)
        : driver_(driver), match_(std::move(match)), variable_(variable) {}

    /// Whether a row has these keys and these values; the properties are the same at every call.
    bool holds(database::Cells keys, const Properties& properties) {
        // The properties of the first call choose the columns for good, so later calls must give
        // the same names in the same order. The rows are a snapshot: what is written afterwards
        // does not show here.
        if (!rows_) rows_ = read(properties);
        // Appending the values to the keys gives the same shape as a stored row, keys first and
        // then properties in their order, so one comparison covers both. A missing row and a
        // changed value give the same answer, false.
        for (const auto& [name, value] : properties) keys.push_back(value);
        return lists::contains(*rows_, keys);
    }

private:
    std::vector<database::Cells> read(const Properties& properties) const {
        // For a ring this ends in "RETURN a.id, b.id, r.weight, r.type, r.load": `match_` supplies
        // the keys, and each property name follows with the variable before it.
        return driver_.cells(
            fmt::format("{}, {}", match_, text::join(properties, ", ", [&](const auto& property) {
                            return fmt::format("{}.{}", variable_, property.first);
                        })));
    }

    const KuzuDriver& driver_;
    std::string match_;
    char variable_;
    // Unset means not read yet. A graph without rows gives an empty list, which is set, so it is
    // not read again.
    std::optional<std::vector<database::Cells>> rows_;
};

/// What seeding gives an end that exists already, besides the time of synchronisation.
Properties seeded_values(const physics::End& end) {
    // A root gets tier 0 and weight 1.0, any other end tier 1 and weight 0.85.
    const bool root = end.is_root();
    return {{"name", end.name},
            {"tier", root ? 0 : 1},
            {"weight", root ? 1.0 : 0.85},
            {"structural_weight", root ? 0.1 : 0.05},
            {"integrity", 1.0}};
}

// Call `restore` for the ends first and `synchronise_intact` once after them, since the latter
// covers only the ids gathered by then.
class SeededEnds {
public:
    SeededEnds(const KuzuDriver& driver, std::int64_t now)
        : driver_(driver), stored_(driver, "MATCH (b:BasalEnd) RETURN b.id", 'b'), now_(now) {}

    void restore(const physics::End& end) {
        auto update = seeded_values(end);
        // Compared before `last_sync` joins the values. With the new time among them no stored row
        // would match, and every end would be rewritten at each start.
        if (stored_.holds({end.id}, update)) {
            intact_.emplace_back(end.id);
            return;
        }
        update.set("last_sync", now_);
        // A new end gets these further values too. They stay out of `update`, so that reseeding an
        // existing end keeps its strain, vitality and time of creation.
        auto create = update;
        create.set("strain", 0.0);
        create.set("vitality", 1.0);
        create.set("is_universal", end.is_root());
        create.set("created_at", now_);
        upsert_node(driver_, BASAL_END, end.id, create, update);
    }

    /// Every end is synchronised by this seeding, those left as they were in one statement.
    void synchronise_intact() const {
        // Nothing is left to do when every end was written, as each of those already took the time
        // in `restore`.
        if (intact_.empty()) return;
        driver_.execute("MATCH (b:BasalEnd) WHERE b.id IN $ids SET b.last_sync = $now",
                        {{"ids", intact_}, {"now", now_}});
    }

private:
    const KuzuDriver& driver_;
    StoredRows stored_;
    std::int64_t now_;
    std::vector<std::string> intact_;
};

/// The relationships of one type between the ends, all of which have the same property names.
class SeededLinks {
public:
    SeededLinks(const KuzuDriver& driver, std::string_view type, std::int64_t now)
        : driver_(driver),
          type_(type),
          stored_(driver,
                  fmt::format("MATCH (a:BasalEnd)-[r:{}]->(b:BasalEnd) RETURN a.id, b.id", type),
                  'r'),
          now_(now) {}

    void restore(std::string_view from, std::string_view to, Properties seeded) {
        // The time of creation is added only after this comparison, for the same reason as with
        // the ends. `seeded` is a copy, so the caller can use its own again for the next pair.
        if (stored_.holds({from, to}, seeded)) return;
        seeded.set("created_at", now_);
        upsert_rel(driver_, {BASAL_END, from}, type_, {BASAL_END, to}, seeded);
    }

private:
    const KuzuDriver& driver_;
    std::string_view type_;
    StoredRows stored_;
    std::int64_t now_;
};

// The two types run in opposite directions: FURTHERS from the bough up to its parent, TENSION from
// the parent down to the bough. Each needs its own `SeededLinks`, because one reads the rows of a
// single type. The load is among the compared values, so a TENSION whose load has moved from 0 is
// written again.
void tie_boughs_to_roots(const KuzuDriver& driver, std::int64_t now) {
    SeededLinks furthers(driver, "FURTHERS", now);
    SeededLinks tensions(driver, "TENSION", now);
    for (const auto& bough : physics::BOUGHS) {
        furthers.restore(bough.id, bough.parent, {{"weight", physics::SEEDED_WEIGHTS.furthers}});
        tensions.restore(bough.parent, bough.id,
                         {{"weight", physics::SEEDED_TENSION_WEIGHT},
                          {"vector", 0.0},
                          {"load", 0.0},
                          {"type", "MONITORING"}});
    }
}

// A stored relationship has a direction, so each pair of a ring is written both ways. All rings
// share one `SeededLinks`, which reads the RESONATES_WITH rows once for them all.
void seed_rings(const KuzuDriver& driver, std::int64_t now) {
    SeededLinks resonances(driver, "RESONATES_WITH", now);
    for (const auto& ring : RINGS) {
        const Properties seeded{{"weight", ring.weight}, {"type", ring.type}, {"load", 0.0}};
        for (const auto& [a, b] : ring.links) {
            resonances.restore(a, b, seeded);
            resonances.restore(b, a, seeded);
        }
    }
}

void report_seeding(const KuzuDriver& driver) {
    const auto ends = count_ends(driver);
    // Counts every FURTHERS in the graph, those of Leaves included, so the number grows beyond
    // what seeding wrote.
    const auto furthers = driver.count("MATCH ()-[r:FURTHERS]->() RETURN count(r) AS n");
    const auto resonates = driver.count("MATCH ()-[r:RESONATES_WITH]->() RETURN count(r) AS n");
    console::line("[*] LAYER 1: {} FURTHERS edges (structural skeleton)", furthers);
    console::line("[*] LAYER 2: {} RESONATES_WITH edges (stress network)", resonates);
    console::line("[*] Total manifold: {} nodes", ends);
    if (ends < physics::END_COUNT) {
        console::line("[GENESIS WARNING]: Only {}/16 nodes created. Check for errors above.", ends);
    } else {
        console::line("[*] GENESIS COMPLETE — manifold intact.");
    }
}

}  // namespace

std::size_t count_ends(const KuzuDriver& driver) {
    return static_cast<std::size_t>(driver.count("MATCH (b:BasalEnd) RETURN count(b) AS n"));
}

std::optional<double> end_weight(const KuzuDriver& driver, std::string_view end_id) {
    return driver.query_one<double>("MATCH (b:BasalEnd {id: $id}) RETURN b.weight",
                                    {{"id", end_id}});
}

void initialize_manifold_schema_kuzu(const KuzuDriver& driver) {
    // Read once, so that everything written by this seeding carries the same time.
    const auto now = clock::now_ms();
    console::line("!!! [GENESIS] INITIALIZING 16D TENSEGRITY MANIFOLD (KUZU v12.0) !!!");
    // The ends must come before the links, which are matched by the ids of their ends. The report
    // stays outside, so it counts what was committed.
    driver.transaction([&] {
        SeededEnds ends(driver, now);
        for (const auto& end : physics::ENDS) ends.restore(end);
        ends.synchronise_intact();
        tie_boughs_to_roots(driver, now);
        seed_rings(driver, now);
    });
    report_seeding(driver);
}

void seed_missing_manifold(const KuzuDriver& driver) {
    // Only the number of ends decides: a graph with all of them but altered weights or lost links
    // is not seeded here.
    if (count_ends(driver) < physics::END_COUNT) initialize_manifold_schema_kuzu(driver);
}

bool assert_manifold_intact(const KuzuDriver& driver) {
    const auto ends = count_ends(driver);
    if (ends >= physics::END_COUNT) return true;
    console::line(
        "\n[KUZU INTEGRITY WARNING]: Manifold has {}/16 BasalEnd nodes. Physics engine results "
        "will be unreliable. Run initialize_manifold_schema() to restore.\n",
        ends);
    return false;
}

ManifoldMap get_manifold_map_kuzu(const KuzuDriver& driver,
                                  const EmbeddingFunction& get_embedding_fn) {
    const auto rows = reported("[MANIFOLD ERROR]: Could not load BasalEnd nodes: ", [&] {
        return driver.query<std::tuple<std::string, std::string, int, double>>(
            "MATCH (n:BasalEnd) RETURN n.id AS id, n.name AS name, coalesce(n.tier, 0) AS tier, "
            "coalesce(n.weight, 1.0) AS weight");
    });

    ManifoldMap map;
    for (const auto& [id, name, tier, weight] : rows) {
        // The name falls back to the id before the embedding is made, so an end without a name is
        // embedded by its id. A failed embedding leaves that field empty and keeps the entry.
        auto& entry = map[id] = {id, text::or_else(name, id), tier, weight};
        if (!get_embedding_fn) continue;
        if (auto vector = get_embedding_fn(entry.name)) entry.embedding = std::move(*vector);
    }
    if (map.size() < physics::END_COUNT) {
        console::line("  -> [!] WARNING: Manifold asymmetrical. Only {}/16 nodes found.",
                      map.size());
    } else {
        console::line("  -> [OK] Manifold Calibrated: {} Basal Ends synchronized.", map.size());
    }
    return map;
}

OrderedMap<std::string, NodeMetadata> get_node_metadata_kuzu(
    const KuzuDriver& driver, const std::vector<std::string>& node_ids) {
    // The order is the precedence: an id found in one table is not looked up in the next. All
    // return the same three columns, with null for what a table lacks, so that one `Row` fits them
    // all.
    static constexpr std::string_view QUERIES[] = {
        "MATCH (n:BasalEnd) WHERE n.id IN $ids RETURN n.id, n.weight, n.tier",
        "MATCH (n:Project) WHERE n.id IN $ids RETURN n.id, n.weight, null AS tier",
        "MATCH (n:Threat) WHERE n.id IN $ids RETURN n.id, null AS weight, null AS tier",
        "MATCH (n:Entity) WHERE n.id IN $ids RETURN n.id, null AS weight, null AS tier",
    };
    struct Row {
        std::string id;
        double weight = NodeMetadata{}.weight;
        int tier = NodeMetadata{}.tier;
    };

    OrderedMap<std::string, NodeMetadata> found;
    for (const auto query : QUERIES) {
        // For one end and one Leaf, the first query gets both ids, the second only the Leaf's, and
        // the third round stops with none left. An empty `node_ids` stops before any query. Ids
        // found nowhere are absent from the result, which follows the tables and not the order of
        // `node_ids`.
        const auto ids =
            lists::filter(node_ids, [&](const auto& id) { return !found.contains(id); });
        if (ids.empty()) break;
        for (const auto& row : driver.query<Row>(query, {{"ids", ids}})) {
            found.set(row.id, {row.weight, row.tier});
        }
    }
    return found;
}

}  // namespace velmora::graph_store
