#include "web/mediation/handovers.hpp"

#include <vector>

#include "support/lists.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"
#include "web/core/files/graph_entries.hpp"
#include "web/core/files/side_file.hpp"

namespace velmora::web::mediation {
namespace {

/// Digests of a checkpoint and of the copy when it passed.
struct HandOver {
    std::string checkpoint;
    std::string copy;
};
VELMORA_RECORD(HandOver, checkpoint, copy)

/// By session id.
using HandOvers = OrderedMap<std::string, std::vector<HandOver>>;

constexpr JsonSideFile<HandOvers> HANDOVERS{HANDOVERS_SUFFIX};

}  // namespace

std::optional<std::string> copy_when_last_seen(const std::filesystem::path& graph,
                                               std::string_view session_id,
                                               std::string_view checkpoint) {
    const auto all = HANDOVERS.load(graph.string());
    const auto* passed = all.find(std::string(session_id));
    if (passed == nullptr) return std::nullopt;
    const auto* seen = lists::find(*passed, checkpoint, &HandOver::checkpoint);
    if (seen == nullptr) return std::nullopt;
    return seen->copy;
}

void remember(const std::filesystem::path& graph, std::string_view session_id,
              std::string_view checkpoint, std::string_view copy) {
    HANDOVERS.update(graph.string(), [&](HandOvers& all) {
        auto& passed = all[std::string(session_id)];
        std::erase_if(passed, [&](const HandOver& seen) { return seen.checkpoint == checkpoint; });
        passed.push_back({std::string(checkpoint), std::string(copy)});
    });
}

}  // namespace velmora::web::mediation
