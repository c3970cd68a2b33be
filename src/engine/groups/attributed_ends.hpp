#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/node_type.hpp"
#include "graph_store/driver.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

/// Ends that one contributor puts into the graph on another's behalf, and their owner's review.
/// Every failure is printed as well as returned.
///
/// Nothing here checks who is asking: review only what `get_attributed_ends_for_contributor` gave
/// for the same contributor, and never an id that a client sent.
namespace velmora::engine::groups {

/// The `attestation_status` of a Leaf or Branch. One without a status is confirmed.
enum class Attestation { Confirmed, Attributed, Disputed };
VELMORA_WORDS(Attestation, {Attestation::Confirmed, "confirmed"},
              {Attestation::Attributed, "attributed"}, {Attestation::Disputed, "disputed"})

/// An end that awaits its owner's review.
struct AttributedEnd {
    NodeType node_type = NodeType::Project;
    std::string id;
    std::string name;
    std::string desc_text;
    std::string attributed_by;
};
VELMORA_RECORD(AttributedEnd, node_type, id, name, desc_text, attributed_by)

/// Leaves first, then Branches.
Result<std::vector<AttributedEnd>> get_attributed_ends_for_contributor(
    const graph_store::KuzuDriver& driver, std::string_view contributor_id);

/// The ids of the Leaves that await review. Unlike the rest, it prints nothing: a graph that
/// cannot be read throws `database::Error`.
std::vector<std::string> attributed_leaf_ids(const graph_store::KuzuDriver& driver);

/// Fails also when there is no such end.
Status accept_attributed_end(const graph_store::KuzuDriver& driver, std::string_view end_id,
                             NodeType node_type = NodeType::Project);

/// Marks the end disputed, invalidates the verdicts that counted on it, and tells whoever
/// attributed it: once for each of those verdicts, or once when there is none. A step that fails,
/// as the first does when there is no such end, fails the call but does not stop the others.
Status contest_attributed_end(const graph_store::KuzuDriver& driver, std::string_view end_id,
                              NodeType node_type, std::string_view contesting_contributor);

struct Attribution {
    /// The tag of the owner.
    std::string party;
    std::string name;
    std::string desc;
    /// The id of the basal end that the new Leaf furthers.
    std::string bough;
    std::string attributed_by;
};

/// The id of the new Leaf, or of the party's Leaf that has exactly this name already. After a
/// failure, such as an unknown Bough, nothing has been written.
Result<std::string> write_attributed_end(const graph_store::KuzuDriver& driver,
                                         const Attribution& end);

}  // namespace velmora::engine::groups
