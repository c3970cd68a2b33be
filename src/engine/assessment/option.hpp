#pragma once

#include <string>
#include <vector>

#include "engine/foundation/verdict.hpp"
#include "engine/manifold/exposure.hpp"
#include "graph_store/driver.hpp"
#include "physics/impact.hpp"
#include "support/json.hpp"
#include "support/ordered_map.hpp"
#include "support/record.hpp"

/// Decide: what each of a few options would do to a person's own ends. Models only rate; every
/// figure is the engine's. Graphs are only read, and each function blocks the calling thread, whose
/// request pays for the model calls.
namespace velmora::engine::assessment {

struct Option {
    std::string name;
    std::string desc;
};
VELMORA_RECORD(Option, name, desc)

/// A member of a group, with their personal graph.
struct Participant {
    std::string name;
    graph_store::KuzuDriver driver;
};

/// Ratings of Boughs just as a model wrote them, with their letter case, repeats and further keys.
using WrittenRatings = std::vector<Json>;

struct OptionResult {
    std::string name;
    std::string description;
    /// Lower is a better fit. It means nothing unless the option was `assessed`.
    double ie = 0.0;
    Verdict verdict = Verdict::Unknown;
    WrittenRatings impact_list;
    manifold::PersonalExposure pc_personal;
    /// The harmed Boughs on which the person has no commitment, in alphabetical order.
    std::vector<std::string> coverage_gaps;
    /// Only `assess_options_agentic` gives these two.
    Omittable<bool> feasible;
    Omittable<std::string> feasibility_note;

    bool assessed() const { return verdict != Verdict::Unknown; }
    /// `impact_list`, parsed entry for entry.
    physics::ImpactList impacts() const { return physics::read_impact_list(impact_list); }
};
VELMORA_RECORD(OptionResult, name, description, ie, verdict, impact_list, pc_personal,
               coverage_gaps, feasible, feasibility_note)

using OptionResults = std::vector<OptionResult>;
using ResultsByPerson = OrderedMap<std::string, OptionResults>;

/// The result as clients get it. One that was not assessed has no description and no coverage
/// gaps, and its exposure is an empty map.
Json option_result_json(const OptionResult& result);

}  // namespace velmora::engine::assessment
