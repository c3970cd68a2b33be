#include "web/mediation/handovers.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "graph_store/unfinished.hpp"
#include "support/attempt_aloud.hpp"
#include "support/files.hpp"
#include "support/json.hpp"
#include "support/lists.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"
#include "vantage/mediation_store.hpp"
#include "web/core/files/graph_entries.hpp"
#include "web/core/files/side_file.hpp"
#include "web/mediation/party_database.hpp"

namespace velmora::web::mediation {
namespace {

namespace fs = std::filesystem;

/// Digests of a checkpoint and of the copy when it passed. A record written before the copy's
/// digest before the passage was kept has none.
struct HandOver {
    std::string checkpoint;
    std::string copy;
    std::optional<std::string> before;
};
VELMORA_RECORD(HandOver, checkpoint, copy, before)

/// By session id.
using HandOvers = OrderedMap<std::string, std::vector<HandOver>>;

constexpr JsonSideFile<HandOvers> HANDOVERS{HANDOVERS_SUFFIX};

/// An import, from the moment that its passage is remembered until its copy is written, by the
/// name of the party's graph.
constexpr graph_store::UnfinishedWrites IMPORTS{"checkpoint-import"};

ExpectedFailure damaged(const fs::path& record, std::string_view why) {
    return ExpectedFailure(fmt::format("The record of the checkpoints that passed through this "
                                       "installation, {}, {}. No checkpoint is taken in or given "
                                       "out until it is mended.",
                                       record.filename().string(), why));
}

/// The passages that the record holds; none when it is missing. A record that cannot be read is
/// never taken for an empty one, since its passages keep a checkpoint from taking a copy back.
HandOvers recorded(const fs::path& file) {
    const auto record = HANDOVERS.path(file.string());
    std::error_code unknown;
    if (fs::is_symlink(record, unknown)) throw damaged(record, "is a link, which is not followed");
    const auto content = files::read(record, files::FinalLink::Refuse);
    if (!content) {
        throw damaged(record, fmt::format("cannot be read ({})", content.error().message));
    }
    if (!*content) return {};
    const auto parsed = json::parse(**content);
    if (!parsed) throw damaged(record, "is not JSON");
    auto passages = json::decode<HandOvers>(*parsed);
    if (!passages) throw damaged(record, "holds something other than passages");
    // A record is written with a passage in it, and keeps the session of each that it forgets.
    if (passages->empty()) throw damaged(record, "holds no passage");
    return std::move(*passages);
}

/// Lets `change` alter the passages under the record's lock, and saves them if it did.
void update_record(const fs::path& file, const std::function<void(HandOvers&)>& change) {
    const auto held = HANDOVERS.lock(file.string());
    auto all = recorded(file);
    const auto before = json::encode(all);
    change(all);
    if (json::encode(all) != before) HANDOVERS.save(file.string(), all);
}

std::optional<vantage::Passage> last_passage(const fs::path& file, std::string_view session_id,
                                             std::string_view checkpoint) {
    const auto all = recorded(file);
    const auto* passed = all.find(std::string(session_id));
    if (passed == nullptr) return std::nullopt;
    const auto* seen = lists::find(*passed, checkpoint, &HandOver::checkpoint);
    if (seen == nullptr) return std::nullopt;
    return vantage::Passage{.before = seen->before, .after = seen->copy};
}

void remember(const fs::path& file, std::string_view session_id, std::string_view checkpoint,
              const vantage::Passage& passage) {
    update_record(file, [&](HandOvers& all) {
        auto& passed = all[std::string(session_id)];
        std::erase_if(passed, [&](const HandOver& seen) { return seen.checkpoint == checkpoint; });
        passed.push_back({std::string(checkpoint), passage.after, passage.before});
    });
}

/// Whether the copy, by its digest, stands as it was before the passage, which it never took in.
bool not_taken(const HandOver& passage, const std::optional<std::string>& copy) {
    if (!passage.before) return !copy;
    return copy == passage.before && passage.before != passage.copy;
}

/// Forgets the passages that the copies in `graph` never took in. The graph's lock comes before
/// its side files', as in an import, which remembers its passage while it holds the graph.
void forget_passages_not_taken(const fs::path& file, const graph_store::KuzuDriver& graph) {
    const auto held = graph.lock();
    update_record(file, [&](HandOvers& all) {
        for (auto& [session_id, passed] : all) {
            const auto copy = vantage::med_load(graph, session_id).value();
            const auto digest = copy ? std::optional(vantage::session_digest(*copy)) : std::nullopt;
            std::erase_if(passed, [&](const HandOver& seen) { return not_taken(seen, digest); });
        }
    });
}

}  // namespace

vantage::ImportOutcome take_in_and_remember(const graph_store::KuzuDriver& graph,
                                            const fs::path& file,
                                            const vantage::CheckpointArrival& arrival) {
    const auto& id = arrival.carried.id;
    const auto checkpoint = vantage::session_digest(arrival.carried);
    auto known = arrival;
    // Before the mark, so that a record that cannot be read refuses the import and leaves nothing
    // to take up.
    known.last_passage = last_passage(file, id, checkpoint);
    auto mark = IMPORTS.begin(file.stem().string());
    const auto remember_passage = [&](const vantage::Passage& passage) {
        remember(file, id, checkpoint, passage);
    };
    try {
        const auto outcome = vantage::med_import(graph, known, remember_passage).value();
        mark.clear();
        return outcome;
    } catch (const std::exception&) {
        std::ignore = attempt_aloud("[MEDIATION]: An import that failed stays unfinished: ", [&] {
            forget_passages_not_taken(file, graph);
            mark.clear();
        });
        throw;
    }
}

void remember_export(const fs::path& file, std::string_view session_id,
                     const vantage::MediationSession& copy) {
    const auto digest = vantage::session_digest(copy);
    remember(file, session_id, digest, {.before = digest, .after = digest});
}

void forget_handovers(const fs::path& file) {
    HANDOVERS.remove(file.string());
}

void finish_interrupted_imports() {
    IMPORTS.finish_abandoned([](const std::string& party) {
        if (const auto graph = party_driver(party, Opening::Reading)) {
            forget_passages_not_taken(party_database(party), *graph);
        }
    });
}

}  // namespace velmora::web::mediation
