#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/record.hpp"
#include "web/core/access/write_guard.hpp"

/// Leaves added in a batch, each under one Branch, as after the Explorer has seeded a graph. Shared
/// by the routes that add them and by the help assistant.
namespace velmora::web {

struct LeafEntry {
    std::string branch_id;
    std::string name;
    /// The name when it is not given.
    std::optional<std::string> description;
};
VELMORA_RECORD(LeafEntry, branch_id, name, description)

struct LeavesAdded {
    bool ok = true;
    /// With their link to the Branch written.
    int leaves_created = 0;
    /// Entries that could not be written, each said on the console.
    int errors = 0;
};
VELMORA_RECORD(LeavesAdded, ok, leaves_created, errors)

/// Writes each entry that has a Branch id and a name, trimmed, as an active Leaf that furthers that
/// Branch, attributed to the editor's contributor. The caller has passed the write guard. A Branch
/// id that names no Branch leaves the Leaf without its link, yet counts it: check the Branch first
/// where that matters. No geometry is recalculated.
LeavesAdded add_leaves(const Editor& editor, const std::vector<LeafEntry>& leaves);

}  // namespace velmora::web
