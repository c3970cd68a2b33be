#include "web/mediation/party_database.hpp"

#include <mutex>

#include <fmt/format.h>

#include "graph_store/group_admin.hpp"
#include "graph_store/manifold.hpp"
#include "http/message.hpp"
#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/text.hpp"
#include "vantage/parties.hpp"
#include "web/core/files/unfinished.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/mediation/handovers.hpp"
#include "web/mediation/routes.hpp"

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

constexpr UnfinishedWrites NEW_PARTY_GRAPHS{"party-graph"};

/// One new graph at a time, so that a graph is never taken for new while another request fills it.
std::mutex& new_graphs() {
    static std::mutex mutex;
    return mutex;
}

void write_to_new_graph(std::string_view tag, const fs::path& file,
                        const std::function<void(const graph_store::KuzuDriver&)>& write) {
    auto claimed = NEW_PARTY_GRAPHS.claim(tag);
    if (!claimed) refuse_name_being_written(tag);
    auto& mark = *claimed;
    try {
        auto driver = get_driver(file);
        graph_store::initialize_manifold_schema_kuzu(driver);
        write(driver);
        mark.clear();
    } catch (const std::exception&) {
        std::ignore = attempt_aloud("[MEDIATION]: The unfinished graph of a party stays: ", [&] {
            remove_graph(file);
            forget_handovers(file);
            mark.clear();
        });
        throw;
    }
}

}  // namespace

void require_party_name(std::string_view field, std::string_view given) {
    // Blanks around a tag name the same party, and no second graph of theirs.
    const auto tag = text::trim(given);
    require_short_name(field, tag);
    const auto refused = [&] {
        return http::HttpError(400, fmt::format("{} must be a party's own name, not a path or the "
                                                "name of a shared graph.",
                                                field));
    };
    if (tag.empty() || tag.find_first_of("/\\") != tag.npos || tag == "." || tag == "..") {
        throw refused();
    }
    const auto file = settings::data_directory() / fmt::format("{}.db", tag);
    if (vantage::is_system_graph(file) || belongs_to_others(tag)) throw refused();
    if (!is_present(file)) require_new_graph_name(field, tag);
}

fs::path party_database(std::string_view given) {
    require_party_name("contributor_tag", given);
    return settings::data_directory() / fmt::format("{}.db", text::trim(given));
}

bool names_a_party(std::string_view tag) {
    try {
        party_database(tag);
        return true;
    } catch (const http::HttpError&) {
        return false;
    }
}

std::optional<graph_store::KuzuDriver> party_driver(std::string_view tag, Opening opening) {
    const auto file = party_database(tag);
    if (opening != Opening::MayCreate && !is_present(file)) return std::nullopt;
    auto driver = get_driver(file);
    if (opening == Opening::Reading) {
        graph_store::seed_missing_manifold(driver);
    } else {
        graph_store::initialize_manifold_schema_kuzu(driver);
    }
    return driver;
}

void write_to_party_graph(std::string_view tag,
                          const std::function<void(const graph_store::KuzuDriver&)>& write) {
    const auto file = party_database(tag);
    std::unique_lock held(new_graphs());
    if (!is_present(file)) return write_to_new_graph(tag, file, write);
    held.unlock();
    write(*party_driver(tag, Opening::MayCreate));
}

void finish_interrupted_writes() {
    NEW_PARTY_GRAPHS.finish_abandoned([](const std::string& tag) {
        remove_graph(party_database(tag));
        forget_handovers(party_database(tag));
        console::line("[STARTUP CLEANUP]: Removed the graph of {}, whose first session a crash "
                      "interrupted.",
                      tag);
    });
    finish_interrupted_imports();
}

}  // namespace velmora::web::mediation
