#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/json.hpp"
#include "support/record.hpp"

/// Leaves named in conversation or sent in a batch, each written under one Branch. The leaf
/// interview, the batch route and the help chat all write through here.
namespace velmora::web {

/// One Leaf to write, its texts already trimmed.
struct NewLeaf {
    std::string name;
    std::string description;
    std::string branch_id;
};

struct LeafWriteOptions {
    /// Both `contributor` and `attributed_by` of a new Leaf; empty outside an organisation.
    std::string contributor;
    /// A Branch id that names no Branch is taken to mean this one; without it the entry fails.
    std::string fallback_branch_id;
    /// One time for all entries, as when they come from one answer; else each reads the clock.
    bool one_time = false;
    /// Begins the console line of an entry that fails.
    std::string_view error_lead = "[ADD LEAVES ERROR]: ";
};

struct LeafTally {
    int created = 0;
    int errors = 0;
};

/// Writes each entry as a Leaf ("LEAF_", the name's slug, "_" and the time in milliseconds) that
/// furthers its Branch; an entry without a name or Branch is passed over. Entries whose names are
/// equal but for case share one Leaf, wired to each of their Branches; any other entry whose id is
/// taken takes the next free millisecond, so that no Leaf overwrites another. An entry whose Branch
/// is missing is counted and printed, and the rest go on. The batch is one transaction: a graph
/// that cannot be written throws `database::Error` with nothing written. The caller has applied the
/// write guard.
LeafTally write_leaves(const graph_store::KuzuDriver& driver, const std::vector<NewLeaf>& entries,
                       const LeafWriteOptions& options);

struct AddLeavesRequest {
    std::string session_id;
    /// Maps with `branch_id`, `name` and, optionally, `description`, all texts.
    std::vector<Json> leaves;

    static constexpr std::array REQUIRED{"session_id", "leaves"};
};
VELMORA_RECORD(AddLeavesRequest, session_id, leaves)

struct AddLeavesResponse {
    bool ok = true;
    int leaves_created = 0;
    /// Entries that could not be written, among them those whose Branch does not exist.
    int errors = 0;
};
VELMORA_RECORD(AddLeavesResponse, ok, leaves_created, errors)

/// Writes a batch of Leaves into the session's graph; a missing description is the name's, an empty
/// one stays empty. It takes no session lock, so that code holding one may call it. Throws
/// `HttpError`: 404 for an unknown session, 423 while the graph is locked, 422 with nothing written
/// when an entry is not a map of texts, 500 when the graph cannot be read.
AddLeavesResponse add_leaves(const AddLeavesRequest& req);

}  // namespace velmora::web
