#include "web/mediation/party_database.hpp"

#include <fmt/format.h>

#include "graph_store/group_admin.hpp"
#include "graph_store/manifold.hpp"
#include "http/message.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"
#include "vantage/parties.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web::mediation {
namespace {

namespace fs = std::filesystem;

bool is_present(const fs::path& file) {
    std::error_code unreadable;
    return fs::exists(file, unreadable);
}

/// A demonstration's graph, or one that a group's record claims.
bool belongs_to_others(std::string_view tag) {
    return tag.starts_with("demo_") || is_present(graph_store::group_admin_sidecar_path(tag));
}

}  // namespace

fs::path party_database(std::string_view given) {
    // Blanks around a tag name the same party, and no second graph of theirs.
    const auto tag = text::trim(given);
    require_short_name("contributor_tag", tag);
    const auto refused = [] {
        return http::HttpError(400, "contributor_tag must be a party's own name, not a path or "
                                    "the name of a shared graph.");
    };
    if (tag.empty() || tag.find_first_of("/\\") != tag.npos || tag == "." || tag == "..") {
        throw refused();
    }
    auto file = settings::data_directory() / fmt::format("{}.db", tag);
    if (vantage::is_system_graph(file) || belongs_to_others(tag)) throw refused();
    return file;
}

std::optional<graph_store::KuzuDriver> party_driver(std::string_view tag, Opening opening) {
    const auto file = party_database(tag);
    if (opening == Opening::Existing && !is_present(file)) return std::nullopt;
    auto driver = get_driver(file);
    graph_store::initialize_manifold_schema_kuzu(driver);
    return driver;
}

}  // namespace velmora::web::mediation
