#include "web/mediation/party_database.hpp"

#include <mutex>

#include <fmt/format.h>

#include "graph_store/group_admin.hpp"
#include "graph_store/manifold.hpp"
#include "graph_store/unfinished.hpp"
#include "http/message.hpp"
#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/text.hpp"
#include "vantage/parties.hpp"
#include "web/core/files/graph_entries.hpp"
#include "web/core/files/graph_name.hpp"
#include "web/core/files/side_file.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/graphs/people.hpp"
#include "web/mediation/handovers.hpp"
#include "web/mediation/routes.hpp"

namespace velmora::web::mediation {
namespace {

namespace fs = std::filesystem;

bool is_present(const fs::path& file) {
    std::error_code unreadable;
    return fs::exists(file, unreadable);
}

/// A demonstration's graph, or one that a group's record claims: a group's graph has its name in
/// the group's folded form, so "Zo\u00eb" is not the group "Zo\u00eb", whose graph is "Zo_".
bool belongs_to_others(std::string_view tag) {
    return tag.starts_with("demo_") || (graph_store::sanitize_group_name(tag) == tag &&
                                        is_present(graph_store::group_admin_sidecar_path(tag)));
}

constexpr const auto& NEW_PARTY_GRAPHS = graph_store::NEW_PARTY_GRAPHS;

/// One new graph at a time, so that a graph is never taken for new while another request fills it.
std::mutex& new_graphs() {
    static std::mutex mutex;
    return mutex;
}

/// The claim is on the name that the file takes, which no blanks around a tag change.
void write_to_new_graph(const fs::path& file,
                        const std::function<void(const graph_store::KuzuDriver&)>& write) {
    const auto name = file.stem().string();
    auto claimed = NEW_PARTY_GRAPHS.claim(name);
    if (!claimed) refuse_name_being_written(name);
    auto& mark = *claimed;
    // Neither is there, so both are the first session's to take back.
    mark.record(file);
    mark.record(SideFile(HANDOVERS_SUFFIX).path(file.string()));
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

[[noreturn]] void refuse_shared(std::string_view field) {
    throw http::HttpError(400, fmt::format("{} must be a party's own name, not a path or the name "
                                           "of a shared graph.",
                                           field));
}

/// A graph that is there keeps the name that it was made with, blanks and all; a new one takes the
/// name's one form.
fs::path party_file(std::string_view field, std::string_view given) {
    // Blanks around a tag name the same party, and no second graph of theirs.
    const auto tag = text::trim(given);
    if (tag.empty() || tag.find_first_of("/\\") != tag.npos || tag == "." || tag == "..") {
        refuse_shared(field);
    }
    require_short_name(field, tag);
    if (const auto exact = personal_graph_file(tag); is_present(exact)) {
        if (vantage::is_system_graph(exact) || belongs_to_others(tag)) refuse_shared(field);
        return exact;
    }
    const auto name = graph_name_of(tag, {.field = field});
    if (belongs_to_others(name.text())) refuse_shared(field);
    // A name that reaches a graph by its owner is that person's, who needs no new graph.
    if (auto reached = graph_reached_by(name.text())) return std::move(*reached);
    require_new_graph_name(name);
    return name.database();
}

}  // namespace

void require_party_name(std::string_view field, std::string_view given) {
    std::ignore = party_file(field, given);
}

fs::path party_database(std::string_view given) {
    return party_file("contributor_tag", given);
}

std::optional<fs::path> own_graph_of(std::string_view tag) {
    try {
        auto file = party_database(tag);
        if (is_present(file)) return file;
    } catch (const http::HttpError&) {
        // A tag that names no party's graph has none of its own.
    }
    return std::nullopt;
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
    if (!is_present(file)) return write_to_new_graph(file, write);
    held.unlock();
    write(*party_driver(tag, Opening::MayCreate));
}

void finish_interrupted_writes() {
    NEW_PARTY_GRAPHS.finish_earlier_abandoned([](const std::string& tag) {
        // The graph that the mark was made for, never one that the name reaches by its owner.
        const auto file = personal_graph_file(tag);
        if (!names_a_graph(file.string())) return;
        remove_graph(file);
        forget_handovers(file);
        console::line("[STARTUP CLEANUP]: Removed the graph of {}, whose first session a crash "
                      "interrupted.",
                      tag);
    });
    finish_interrupted_imports();
}

}  // namespace velmora::web::mediation
