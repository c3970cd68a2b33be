/*
 * Keeps deliberations in the graph: a context is opened, options are linked to it with a standing,
 * and closing it records a Decision. The context's id ties the calls together, and all state lives
 * in the database. Each change that needs several statements runs in a transaction and starts by
 * checking that its nodes exist, so a refusal writes nothing. Success is announced on the console
 * only after the transaction has returned.
 */
#include "engine/collective/deliberation.hpp"

#include "graph_store/upsert.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/ids.hpp"
#include "support/text.hpp"

namespace velmora::engine::collective {
namespace {

using graph_store::KuzuDriver;

bool context_exists(const KuzuDriver& driver, std::string_view context_id) {
    return graph_store::node_exists(driver, {"DeliberationContext", context_id});
}

// Counts links, not distinct points, so an option linked twice counts twice. The stored verdict is
// raised to upper case before it is compared with the standing's word.
std::int64_t count_options(const KuzuDriver& driver, std::string_view context_id,
                           OptionStanding standing) {
    return driver.count("MATCH (:DeliberationContext {id: $cid})-[c:CONSIDERS]->(:ManifoldPoint) "
                        "WHERE upper(c.verdict) = $v RETURN count(*)",
                        {{"cid", context_id}, {"v", standing}});
}

// Must run inside a transaction, because the link and the change of state belong together.
bool add_link(const KuzuDriver& driver, std::string_view context_id, std::string_view point_id,
              OptionStanding standing) {
    // Without this check a missing node would go unnoticed: MATCH would find nothing, CREATE would
    // make nothing, and the caller would still be told true.
    if (!context_exists(driver, context_id) ||
        !graph_store::node_exists(driver, {"ManifoldPoint", point_id})) {
        return false;
    }
    driver.execute(
        "MATCH (ctx:DeliberationContext {id: $cid}), (mp:ManifoldPoint {id: $mid}) "
        "CREATE (ctx)-[:CONSIDERS {verdict: $v, created_at: $ts}]->(mp)",
        {{"cid", context_id}, {"mid", point_id}, {"v", standing}, {"ts", clock::now_ms()}});
    // Only an open context moves on. A second permitted option changes nothing, a closed context
    // is not reopened, and a veto leaves the state alone.
    if (standing == OptionStanding::Permitted) {
        driver.execute("MATCH (ctx:DeliberationContext {id: $cid}) WHERE ctx.state = 'open' "
                       "SET ctx.state = 'partially_cleared'",
                       {{"cid", context_id}});
    }
    return true;
}

}  // namespace

// The zero in closed_at stands for a context that has not been closed; closing overwrites it with
// the time.
std::string create_deliberation_context(const KuzuDriver& driver,
                                        std::string_view problem_statement,
                                        std::string_view velmora_mode) {
    const auto id = random_id("CTX_", 16);
    driver.execute(
        "CREATE (:DeliberationContext {id: $id, problem_statement: $ps, state: 'open', "
        "velmora_mode: $sm, created_at: $ts, closed_at: 0})",
        {{"id", id}, {"ps", problem_statement}, {"sm", velmora_mode}, {"ts", clock::now_ms()}});
    console::line("[DELIBERATION]: Context opened — {}", id);
    return id;
}

bool link_option_to_context(const KuzuDriver& driver, std::string_view context_id,
                            std::string_view manifold_point_id, std::string_view verdict) {
    // Raising the case first lets "permitted" pass as PERMITTED. A word that names no standing is
    // refused before the database is touched.
    const auto word = text::upper(verdict);
    const auto standing = from_word<OptionStanding>(word);
    if (!standing) {
        console::line("[DELIBERATION]: Invalid verdict '{}' — must be PERMITTED or VETOED.", word);
        return false;
    }
    const bool linked = driver.transaction(
        [&] { return add_link(driver, context_id, manifold_point_id, *standing); });
    // A missing context or point returns false without a message, unlike an invalid verdict, so
    // the caller has to report it.
    if (linked) console::line("[DELIBERATION]: Option {} linked → {}", manifold_point_id, word);
    return linked;
}

// The filter looks at the verdict on the link, while the verdict returned is the point's own.
// Options come in the order they were linked, earliest first. An unknown context gives an empty
// list, just like one with nothing permitted.
std::vector<PermittedOption> get_permitted_options(const KuzuDriver& driver,
                                                   std::string_view context_id) {
    return driver.query<PermittedOption>(
        "MATCH (:DeliberationContext {id: $cid})-[c:CONSIDERS {verdict: 'PERMITTED'}]->"
        "(mp:ManifoldPoint) "
        "RETURN mp.id, mp.formal_maxim, mp.verdict, c.created_at ORDER BY c.created_at ASC",
        {{"cid", context_id}});
}

Result<std::string> close_deliberation_context(const KuzuDriver& driver,
                                               std::string_view context_id,
                                               std::string_view chosen_option_text,
                                               std::string_view rationale) {
    const auto id = random_id("DEC_", 16);
    // Read once, so that the decision, the closing of the context and the link between them carry
    // the same time.
    const auto time = clock::now_ms();
    const bool closed = driver.transaction([&] {
        // Leaves before the first write, so an unknown id cannot leave a Decision that belongs to
        // no context.
        if (!context_exists(driver, context_id)) return false;
        driver.execute("CREATE (:Decision {id: $id, chosen_option_text: $opt, rationale: $rat, "
                       "context_id: $cid, decided_at: $ts})",
                       {{"id", id},
                        {"opt", chosen_option_text},
                        {"rat", rationale},
                        {"cid", context_id},
                        {"ts", time}});
        // Has to follow the creation of the Decision, because it matches that node by its id. The
        // context's state and its link to the Decision are set in one statement.
        driver.execute("MATCH (ctx:DeliberationContext {id: $cid}), (dec:Decision {id: $did}) "
                       "SET ctx.state = 'closed', ctx.closed_at = $ts "
                       "CREATE (ctx)-[:CHOOSES {created_at: $ts}]->(dec)",
                       {{"cid", context_id}, {"did", id}, {"ts", time}});
        return true;
    });
    if (!closed) return no_such_context(context_id);
    console::line("[DELIBERATION]: Context {} closed → Decision {}", context_id, id);
    return id;
}

Result<ContextSummary> get_deliberation_context_state(const KuzuDriver& driver,
                                                      std::string_view context_id) {
    // The fields stand in the order of the columns that the query returns. The state is optional
    // so that a context without a readable one can still be summarised; it then counts as open.
    struct Context {
        std::optional<ContextState> state;
        std::string problem_statement;
    };
    // Held until the summary is complete, so that the state, the two counts and the decision are
    // read under one lock and not between another holder's changes.
    const auto lock = driver.lock();
    const auto context = driver.query_one<Context>(
        "MATCH (ctx:DeliberationContext {id: $cid}) RETURN ctx.state, ctx.problem_statement",
        {{"cid", context_id}});
    if (!context) return Failure{fmt::format("Context {} not found", context_id)};
    // Until a decision has been linked, the query for it finds no row and decision_id stays empty.
    return ContextSummary{
        .context_id = std::string(context_id),
        .state = context->state.value_or(ContextState::Open),
        .problem_statement = context->problem_statement,
        .permitted_count = count_options(driver, context_id, OptionStanding::Permitted),
        .vetoed_count = count_options(driver, context_id, OptionStanding::Vetoed),
        .decision_id = driver.query_one<std::string>(
            "MATCH (:DeliberationContext {id: $cid})-[:CHOOSES]->(dec:Decision) "
            "RETURN dec.id LIMIT 1",
            {{"cid", context_id}}),
    };
}

// Keeps the wording of this refusal in one place; close_deliberation_context returns it directly
// as its failure.
Failure no_such_context(std::string_view context_id) {
    return {fmt::format("No such DeliberationContext: {}", context_id)};
}

}  // namespace velmora::engine::collective
