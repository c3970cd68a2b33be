/*
 * Stores messages for people as nodes in the group's graph and gives them back until they are
 * marked as shown. A message starts unseen through `write_notification`;
 * `get_pending_notifications` reads the unseen ones of one recipient, and
 * `mark_notifications_seen` takes that same list back to set the flag. Reading changes nothing, so
 * the marking has to come after the showing.
 */
#include "engine/groups/notifications.hpp"

#include <tuple>

#include "graph_store/upsert.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/lists.hpp"

namespace velmora::engine::groups {

using graph_store::KuzuDriver;

void write_notification(const KuzuDriver& driver, const Notification& notification) {
    // The id is new at each call, so two notifications with the same content stay two nodes and
    // neither overwrites the other.
    graph_store::upsert_node(driver, "Notification", crypto::uuid4(),
                             {{"recipient", notification.recipient},
                              {"sender", notification.sender},
                              {"type", notification.type},
                              {"message", notification.message},
                              {"maxim_text", notification.maxim_text},
                              {"verdict", notification.verdict},
                              {"pulse_id", notification.pulse_id},
                              {"attributed_end_id", notification.attributed_end_id},
                              {"timestamp_ms", clock::now_ms()},
                              {"seen", false}});
}

void notify_group_removal(const KuzuDriver& driver, std::string_view recipient_tag,
                          std::string_view admin_tag, std::string_view reason) {
    Notification removal{
        .recipient = std::string(recipient_tag),
        .sender = std::string(admin_tag),
        .type = NotificationType::RemovedFromGroup,
        .message = fmt::format("You were removed from this group by {}.", admin_tag),
    };
    if (!reason.empty()) removal.message += fmt::format(" Reason given: {}", reason);
    // The write can throw, and this catches it at the boundary, so the caller goes on as if the
    // notification had been stored.
    std::ignore = attempt_aloud(
        fmt::format("[GROUP ADMIN]: removal notification failed for {}: ", recipient_tag),
        [&] { write_notification(driver, removal); });
}

Result<std::vector<PendingNotification>> get_pending_notifications(
    const KuzuDriver& driver, std::string_view contributor_id) {
    return attempt([&] {
        // The columns follow the order of the fields in `PendingNotification`, whose names partly
        // differ (`maxim_text` fills `maxim`, `timestamp_ms` fills `ts`), so change both together.
        return driver.query<PendingNotification>(
            "MATCH (n:Notification) WHERE n.recipient = $cid AND n.seen = false "
            "RETURN n.id, n.message, n.sender, n.verdict, n.maxim_text, n.timestamp_ms "
            "ORDER BY n.timestamp_ms",
            {{"cid", contributor_id}});
    });
}

void mark_notifications_seen(const KuzuDriver& driver,
                             const std::vector<PendingNotification>& shown) {
    std::ignore = attempt([&] {
        driver.execute("MATCH (n:Notification) WHERE n.id IN $ids SET n.seen = true",
                       {{"ids", lists::map(shown, &PendingNotification::id)}});
    });
}

}  // namespace velmora::engine::groups
