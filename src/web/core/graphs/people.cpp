#include "web/core/graphs/people.hpp"

#include "graph_store/people.hpp"
#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web {

namespace fs = std::filesystem;

fs::path personal_graph_file(std::string_view graph) {
    return settings::data_directory() / (std::string(graph) + ".db");
}

std::string owner_of(const std::string& graph) {
    // A graph deleted since it was listed is not made again to be asked.
    const auto named = attempt([&] {
        const auto driver = get_existing_driver(personal_graph_file(graph));
        return driver ? graph_store::person_name(*driver, "") : std::nullopt;
    });
    return named && *named && !(*named)->empty() ? **named : graph;
}

std::optional<fs::path> graph_whose_owner_is(std::string_view name) {
    for (const auto& graph : personal_graph_names()) {
        if (graph != name && owner_of(graph) == name) return personal_graph_file(graph);
    }
    return std::nullopt;
}

std::optional<fs::path> graph_reached_by(std::string_view name) {
    auto file = personal_graph_file(name);
    std::error_code unreadable;
    if (names_a_graph(file.string()) && fs::exists(file, unreadable)) return file;
    return graph_whose_owner_is(name);
}

}  // namespace velmora::web
