#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graph_store/driver.hpp"
#include "inference/call.hpp"

/// What a model is told about the parties: names, counts and verdict words, never a weight or a
/// score. A graph that cannot be read throws `std::runtime_error` instead of passing for an empty
/// one. What the model wrote comes back as it is, and is empty when no model answered.
namespace velmora::vantage {

/// One party's commitments, recent positions and tensions. `filter_by_tag` is for a shared graph;
/// in a personal one every node is the party's and none says so.
std::string build_raw_brief(const graph_store::KuzuDriver& driver, std::string_view tag,
                            bool filter_by_tag = true);

/// The raw brief as neutral prose.
std::string generate_party_brief(const graph_store::KuzuDriver& driver,
                                 const inference::ModelEntry& model, std::string_view tag,
                                 bool filter_by_tag = true);

struct IntakeSources {
    std::string_view stakeholder_a;
    std::string_view stakeholder_b;
    std::string_view brief_a;
    std::string_view brief_b;
    std::string_view case_summary;
    /// Bounds the case summary, at four characters a token.
    std::int64_t token_limit = 2000;
};

/// The narrative with which a web mediation opens.
std::string generate_intake_report(const graph_store::KuzuDriver& driver,
                                   const inference::ModelEntry& model,
                                   const IntakeSources& sources);

/// The two groups' ends, what they share and where they collide, for a terminal mediation.
std::string get_mediation_graph_brief(const graph_store::KuzuDriver& driver,
                                      std::string_view stakeholder_a,
                                      std::string_view stakeholder_b);

}  // namespace velmora::vantage
