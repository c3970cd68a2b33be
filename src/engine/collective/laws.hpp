#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

/// An organisation's laws, and what becomes of the Projects that a new one constrains. Each write
/// is all or nothing; a graph that cannot be read or written throws `database::Error`.
namespace velmora::engine::collective {

struct NewLaw {
    std::string law_text;
    std::string proposer_id;
    std::string context_id;
    /// The verdict to mark as ratified, if there is one.
    std::string manifold_point_id;
};

/// The new law's id. The same text ratified twice makes two laws.
std::string create_ratified_law(const graph_store::KuzuDriver& driver, const NewLaw& law);

bool law_exists(const graph_store::KuzuDriver& driver, std::string_view law_id);

/// A Project that the law probably constrains.
struct CascadeEntry {
    std::string node_id;
    std::string node_type = "Project";
    std::string name;
    std::string contributor;
    std::string reason;
};
VELMORA_RECORD(CascadeEntry, node_id, node_type, name, contributor, reason)

/// Asks a model which active Projects the law affects, and writes nothing. An unknown law flags
/// none. A model that gives no list is a failure.
Result<std::vector<CascadeEntry>> run_law_cascade(const graph_store::KuzuDriver& driver,
                                                  std::string_view law_id);

struct CascadeDecision {
    std::string node_id;
    /// "keep", "retire" or "transform", as the person wrote it.
    std::string decision;
    std::string law_id;
    /// The Project that a transform puts in the old one's place, and the ends that it furthers.
    std::string transform_name;
    std::string transform_desc;
    std::vector<std::string> transform_boughs;
};

struct CascadeOutcome {
    /// Only for a transform.
    std::optional<std::string> new_node_id;
};

/// A failure is a refusal of the request, and nothing has been written.
Result<CascadeOutcome> apply_cascade_decision(const graph_store::KuzuDriver& driver,
                                              const CascadeDecision& request);

}  // namespace velmora::engine::collective
