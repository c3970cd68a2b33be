/*
 * Decides whether a graph may be written to or wiped, and throws an HTTP error when it may not. A
 * write goes through `assert_org_writable`, which compares the node's owner and then looks at the
 * lock; a wipe goes through `assert_may_wipe`, which looks for a live group first. Both end in
 * `assert_unlocked`, the throwing form of `check_unlocked`.
 */
#include "web/core/access/write_guard.hpp"

#include "engine/collective/gate.hpp"
#include "graph_store/group_admin.hpp"
#include "graph_store/nodes.hpp"
#include "web/core/access/request.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web {
namespace {

void assert_org_ownership(const SessionIdentity& session, const KuzuDriver& driver,
                          std::string_view node_id, NodeKind node_type) {
    if (!session.is_organization() || session.contributor_tag.empty()) return;
    const auto owner = graph_store::attribution_of(driver, {to_word(node_type), node_id});
    if (owner != session.contributor_tag) throw HttpError(403, NOT_YOUR_COMMITMENT);
}

}  // namespace

void assert_not_a_group_graph(std::string_view name) {
    const auto admin = graph_store::load_group_admin(name).value();
    if (std::holds_alternative<graph_store::LiveGroup>(admin)) {
        throw HttpError(403, "A group's graph can only be deleted by its admin, with the group.");
    }
}

Status check_unlocked(const KuzuDriver& driver) {
    if (!engine::collective::get_active_locked_context(driver)) return {};
    return Failure{"Graph is locked pending assessment reveal."};
}

void assert_unlocked(const KuzuDriver& driver) {
    if (const auto open = check_unlocked(driver); !open) throw HttpError(423, open.error().message);
}

void assert_org_writable(const SessionIdentity& session, const KuzuDriver& driver,
                         std::string_view node_id, NodeKind node_type) {
    // An empty id, as `GraphEditor::graph` passes, names no node whose owner could be compared, so
    // only the lock counts.
    if (!node_id.empty()) assert_org_ownership(session, driver, node_id, node_type);
    assert_unlocked(driver);
}

void assert_may_wipe(const KuzuDriver& driver) {
    // Goes first, so a group's graph answers 403 even while it is locked.
    assert_not_a_group_graph(driver.name());
    assert_unlocked(driver);
}

}  // namespace velmora::web
