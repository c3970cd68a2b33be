/*
 * Reads the connections that a client sends and writes them as weighted relationships, or removes
 * them. Items parsed by Connection::read go to write_edges, which puts a whole list into one
 * transaction. A Branch is held to one end: require_single_bough picks it from the list, and
 * write_branch_bough_wiring clears the old wiring before it calls write_edges with the new.
 */
#include "web/core/graphs/graph_edges.hpp"

#include "graph_store/relationships.hpp"
#include "graph_store/upsert.hpp"
#include "http/message.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"

namespace velmora::web {
namespace {

bool write_edge(const graph_store::KuzuDriver& driver, const EdgeKind& kind,
                std::string_view from_id, const Connection& to, std::int64_t created_at) {
    // The default also replaces a weight that is already stored: a LEAF_FURTHERS_BRANCH edge of
    // 0.9 that is drawn again without a weight goes to 0.7.
    const double weight = to.weight.value_or(kind.default_weight);
    return graph_store::upsert_rel(
        driver, {to_word(kind.from), from_id}, kind.type, {to_word(kind.to), to.id},
        {{"weight", weight}, {"created_at", created_at}}, {{"weight", weight}});
}

bool write_edge_aloud(const graph_store::KuzuDriver& driver, const EdgeKind& kind,
                      std::string_view from_id, const Connection& to, std::int64_t created_at) {
    try {
        return write_edge(driver, kind, from_id, to, created_at);
    } catch (const database::Error& error) {
        console::line("{}", fill(kind.failure_line, {{"from_table", kind.from},
                                                     {"from", from_id},
                                                     {"to_table", kind.to},
                                                     {"to", to.id},
                                                     {"error", error.what()}}));
        // Swallowing the error here would let the transaction in write_edges commit the rest of
        // the list without this edge.
        throw;
    }
}

}  // namespace

Result<Connection> Connection::read(const Json& item) {
    // A bare item is the id itself, with no weight; null, false or "" gives an empty id, not a
    // failure.
    if (!item.is_object()) return Connection{json::truthy(item) ? json::plain(item) : ""};
    const auto id = json::field(item, "id");
    Connection connection{id.truthy() ? id.plain_or() : ""};
    if (const auto weight = json::field(item, "weight"); !weight.absent()) {
        connection.weight = json::to_number(weight.value());
        if (!connection.weight) return Failure{"A connection's weight must be a finite number."};
    }
    return connection;
}

Connection require_single_bough(const graph_store::KuzuDriver& driver,
                                const std::vector<Connection>& items) {
    // Blank items go before the count, so "" beside one id passes, while the same id given twice
    // counts as two and is refused.
    const auto named =
        lists::filter(items, [](const Connection& item) { return !item.id.empty(); });
    if (named.size() != 1 || !graph_store::node_exists(driver, {"BasalEnd", named.front().id})) {
        throw http::HttpError(422, "A Branch must connect to exactly one Bough.");
    }
    return named.front();
}

int write_edges(const graph_store::KuzuDriver& driver, const EdgeKind& kind,
                std::string_view from_id, const std::vector<Connection>& connections,
                std::int64_t created_at) {
    return driver.transaction([&] {
        int written = 0;
        for (const auto& to : connections) {
            // Ids are compared only when both ends are of one table, as in LEAF_HINDERS_LEAF;
            // equal ids in different tables are different nodes.
            if (to.id.empty() || (kind.from == kind.to && to.id == from_id)) continue;
            if (write_edge_aloud(driver, kind, from_id, to, created_at)) ++written;
        }
        return written;
    });
}

int write_branch_bough_wiring(const graph_store::KuzuDriver& driver, std::string_view branch_id,
                              const Connection& bough) {
    // The removal and the write must share this transaction, or a failed write would leave the
    // Branch with no end. An empty id in bough does not throw: the old wiring goes and the result
    // is 0, so check it first with require_single_bough.
    return driver.transaction([&] {
        const auto& kind = BRANCH_FURTHERS_END;
        graph_store::remove_relationships(driver, {to_word(kind.from), branch_id}, kind.type,
                                          to_word(kind.to));
        return write_edges(driver, kind, branch_id, {bough});
    });
}

void remove_edge(const graph_store::KuzuDriver& driver, const EdgeKind& kind,
                 std::string_view from_id, std::string_view to_id) {
    graph_store::remove_relationships(driver, {to_word(kind.from), from_id}, kind.type,
                                      {to_word(kind.to), to_id});
}

}  // namespace velmora::web
