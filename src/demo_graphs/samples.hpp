#pragma once

#include <span>
#include <string_view>

/// What the sample graphs of Robin Hood's band hold: three personal graphs and the band's shared
/// graph, in which Little John, Maid Marian, the Sheriff and the villages have ends of their own.
namespace velmora::demo_graphs {

struct SampleBranch {
    std::string_view id;
    std::string_view name;
    std::string_view desc;
    std::string_view bough;
    double weight;
};

struct SampleLeaf {
    std::string_view id;
    std::string_view name;
    std::string_view desc;
    /// Whose Leaf it is, which is also who recorded it.
    std::string_view contributor;
    /// A Branch of the same graph, or a Bough.
    std::string_view furthers;
    double weight;
    /// A Bough that it strains, or empty.
    std::string_view hinders = {};
    double hinder_weight = 0.0;
};

/// Someone outside the band whom its rules touch.
struct SampleParty {
    std::string_view id;
    std::string_view name;
    std::string_view desc;
    std::string_view bough;
    double weight;
};

struct SampleGraph {
    /// In the data directory.
    std::string_view file;
    /// Who recorded the Branches.
    std::string_view owner;
    std::span<const SampleBranch> branches;
    std::span<const SampleLeaf> leaves;
    std::span<const SampleParty> parties = {};
};

/// "demo_robin.db", "demo_littlejohn.db", "demo_marian.db" and "demo_org.db".
std::span<const SampleGraph> sample_graphs();

}  // namespace velmora::demo_graphs
