#include <optional>
#include <string>

#include "sessions/manager.hpp"
#include "settings/settings.hpp"
#include "support/crypto.hpp"
#include "support/text.hpp"
#include "web/core/access/request.hpp"
#include "web/graph_health/routes.hpp"

namespace velmora::web::graph_health {
namespace {

struct AdminKey {
    static constexpr std::string_view NAME = "X-Admin-Key";
    std::optional<std::string> value;
};

struct SessionList {
    std::vector<sessions::SessionSummary> sessions;
};
VELMORA_RECORD(SessionList, sessions)

/// Every caller is local, so only the key proves who is asking; the settings hold its hash alone.
void assert_administrator(const AdminKey& key) {
    const auto& expected = settings::current().admin_key_sha256;
    const auto& given = key.value;
    if (!expected || expected->empty() || !given ||
        !crypto::constant_time_equal(crypto::sha256_hex(*given), text::lower(*expected))) {
        throw HttpError(403, "Administrator key required.");
    }
}

/// Listing touches no session.
SessionList admin_sessions(const AdminKey& key) {
    assert_administrator(key);
    return {sessions::session_manager().all_sessions()};
}

}  // namespace

void add_session_list_routes(http::Router& router) {
    router.get("/admin/sessions", admin_sessions);
}

}  // namespace velmora::web::graph_health
