/*
 * Keeps a set of names as JSON in one file. Loading and saving read it through the same parser,
 * and saving merges the given names into what the file holds at that moment.
 */
#include "engine/upkeep/suppression.hpp"

#include <tuple>

#include "support/attempt_aloud.hpp"
#include "support/files.hpp"
#include "support/record.hpp"

namespace velmora::engine::upkeep {
namespace {

// Absent or unparsable content falls back to a default Json value instead of raising an error. The
// set drops repeated names.
SuppressedEntities parse_names(const std::optional<std::string>& content) {
    const Json list = json::parse(content.value_or("")).value_or(Json());
    const auto names = json::Field(&list).texts();
    return {names.begin(), names.end()};
}

}  // namespace

std::filesystem::path suppression_file() {
    return files::resource_directory() / "entity_suppression.json";
}

SuppressedEntities load_suppressed_entities() {
    return parse_names(files::read(suppression_file()).value_or(std::nullopt));
}

void save_suppressed_entities(const SuppressedEntities& suppressed) {
    // A union, so saving can only add: a name missing from `suppressed` stays in the file.
    const auto add_to = [&](const std::optional<std::string>& stored) {
        auto names = parse_names(stored);
        names.insert(suppressed.begin(), suppressed.end());
        return json::dump(json::encode(names));
    };
    std::ignore = attempt_aloud("[ENTITY MONITOR]: Could not save suppression list: ",
                                [&] { files::update(suppression_file(), add_to).or_throw(); });
}

}  // namespace velmora::engine::upkeep
