#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/record.hpp"

namespace velmora::graph_store {

struct BoughCoverage {
    int covered = 0;
    int total = 8;
    std::vector<std::string> covered_ids;
    std::vector<std::string> missing_ids;
};
VELMORA_RECORD(BoughCoverage, covered, total, covered_ids, missing_ids)

struct LeafDensity {
    int leafy = 0;
    int total = 8;
    std::vector<std::string> leafy_ids;
    std::vector<std::string> barren_ids;
    /// Whatever their status, wired or not.
    int total_leaves = 0;
};
VELMORA_RECORD(LeafDensity, leafy, total, leafy_ids, barren_ids, total_leaves)

enum class Coherence { InsufficientData, Coherent, Strained, Fragmented };
VELMORA_WORDS(Coherence, {Coherence::InsufficientData, "INSUFFICIENT_DATA"},
              {Coherence::Coherent, "COHERENT"}, {Coherence::Strained, "STRAINED"},
              {Coherence::Fragmented, "FRAGMENTED"})

/// Over the maxims that the person has claimed as their own, once tested.
struct OwnedCoherence {
    /// One minus their mean incoherence.
    std::optional<double> coherence_score;
    int n_owned = 0;
    Coherence verdict = Coherence::InsufficientData;
    /// That mean. It is for reports, and no part of the JSON form.
    std::optional<double> avg_ie;
};
VELMORA_RECORD(OwnedCoherence, coherence_score, n_owned, verdict)

/// Over every verdict but those of maintenance, and of turns that tested nothing.
struct AllIncoherence {
    std::optional<double> avg_ie;
    int n_all = 0;
};
VELMORA_RECORD(AllIncoherence, avg_ie, n_all)

struct GraphHealth {
    BoughCoverage bough_coverage;
    LeafDensity leaf_density;
    OwnedCoherence owned_coherence;
    AllIncoherence all_incoherence;
};
VELMORA_RECORD(GraphHealth, bough_coverage, leaf_density, owned_coherence, all_incoherence)

/// A failure is printed and thrown as `database::Error`.
GraphHealth compute_graph_health_score(const KuzuDriver& driver);

/// Marks the newest pulse with exactly this maxim as owned. False when there is none, or when the
/// write failed, which is printed.
bool claim_pulse_ownership(const KuzuDriver& driver, std::string_view maxim_text);

}  // namespace velmora::graph_store
