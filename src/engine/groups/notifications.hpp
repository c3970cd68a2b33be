#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/result.hpp"
#include "support/words.hpp"

/// Messages that wait in a group's graph until their recipient next opens a session on it.
namespace velmora::engine::groups {

enum class NotificationType { RemovedFromGroup, Contestation };
VELMORA_WORDS(NotificationType, {NotificationType::RemovedFromGroup, "removed_from_group"},
              {NotificationType::Contestation, "contestation"})

struct Notification {
    std::string recipient;
    std::string sender;
    NotificationType type;
    std::string message;
    // What a contestation concerns; otherwise empty.
    std::string maxim_text;
    std::string verdict;
    std::string pulse_id;
    std::string attributed_end_id;
};

struct PendingNotification {
    std::string id;
    std::string message;
    std::string sender;
    std::string verdict;
    std::string maxim;
    /// When it was written, in milliseconds since the epoch.
    std::int64_t ts = 0;
};

/// Stores it unseen, stamped now. Throws `database::Error`.
void write_notification(const graph_store::KuzuDriver& driver, const Notification& notification);

/// A failure is only printed, since the removal stands.
void notify_group_removal(const graph_store::KuzuDriver& driver, std::string_view recipient_tag,
                          std::string_view admin_tag, std::string_view reason = "");

/// What has not been shown to exactly this tag, oldest first.
Result<std::vector<PendingNotification>> get_pending_notifications(
    const graph_store::KuzuDriver& driver, std::string_view contributor_id);

/// Marks these and no others, so that one which has arrived meanwhile is still shown. After a
/// failure they are merely shown again.
void mark_notifications_seen(const graph_store::KuzuDriver& driver,
                             const std::vector<PendingNotification>& shown);

}  // namespace velmora::engine::groups
