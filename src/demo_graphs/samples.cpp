/*
 * Holds the sample graphs as constant arrays and hands them out as one span. In a personal graph
 * the Branches further Boughs, and the Leaves further a Branch or go straight to a Bough; the
 * band's graph has no Branches but adds outside parties. The entries refer to each other by id
 * text alone, which the compiler cannot check. The arrays last as long as the program, so the
 * views and spans into them stay valid for every caller.
 */
#include "demo_graphs/samples.hpp"

#include <array>

namespace velmora::demo_graphs {
namespace {

// The Leaves below name these ids in `furthers`. If an id changes here only, `table_of` no longer
// finds it among the Branches and takes it for a Project.
constexpr std::array<SampleBranch, 2> ROBIN_BRANCHES{{
    {"robin_justice", "Justice for the poor",
     "No family in Nottinghamshire should starve so that the Sheriff can tax them.",
     "BOUGH_POLITEIA", 0.9},
    {"robin_fellowship", "Keep faith with the band",
     "The Merry Men trust one another with their lives; that trust is not spent lightly.",
     "BOUGH_CHARACTER", 0.8},
}};

// The last two values are optional. `robin_relief` furthers `robin_justice` by 0.9 and strains
// `BOUGH_VITALITY` by 0.4; `robin_archery` ends at 0.6, so its `hinders` stays empty and seeding
// makes no HINDERS relation for it.
constexpr std::array<SampleLeaf, 3> ROBIN_LEAVES{{
    {"robin_relief", "Feed Locksley through the winter",
     "Bring grain and coin to the villages whenever the harvest has been seized.", "robin",
     "robin_justice", 0.9, "BOUGH_VITALITY", 0.4},
    {"robin_archery", "Keep the band's archery sharp",
     "Weekly practice at the butts in Sherwood, so that nobody is hurt in a raid.", "robin",
     "BOUGH_MASTERY", 0.6},
    {"robin_oath", "Honour the oath of the greenwood",
     "Take nothing from the poor, and share every prize with the band.", "robin",
     "robin_fellowship", 0.7},
}};

constexpr std::array<SampleBranch, 2> LITTLEJOHN_BRANCHES{{
    {"lj_readiness", "Keep the band able to act",
     "Stores, weapons and safe houses are what let the band help anyone at all.", "BOUGH_MASTERY",
     0.9},
    {"lj_safety", "Bring every man home",
     "No raid is worth a man of the band hanged in Nottingham.", "BOUGH_VITALITY", 0.8},
}};

constexpr std::array<SampleLeaf, 3> LITTLEJOHN_LEAVES{{
    {"lj_stores", "Guard the band's stores",
     "Keep a season's food, arrows and coin hidden and dry in Sherwood.", "littlejohn",
     "lj_readiness", 0.9, "BOUGH_CARE", 0.3},
    {"lj_safehouses", "Maintain the safe houses",
     "Three cottages and a mill where a wounded man can hide.", "littlejohn", "lj_safety", 0.8},
    {"lj_training", "Train the new recruits",
     "Quarterstaff and bow for the young men who come to the greenwood.", "littlejohn",
     "BOUGH_MASTERY", 0.6},
}};

constexpr std::array<SampleBranch, 2> MARIAN_BRANCHES{{
    {"marian_court", "Change things from within",
     "Every act of defiance should also be a case that a court could one day hear.",
     "BOUGH_POLITEIA", 0.9},
    {"marian_care", "Care for the villagers",
     "Widows, orphans and the sick come first when the band shares what it has.", "BOUGH_CARE",
     0.9},
}};

// The contributor is given for each Leaf, not taken from the graph's owner, because seeding
// attributes a Leaf to its contributor and a Branch to the owner.
constexpr std::array<SampleLeaf, 3> MARIAN_LEAVES{{
    {"marian_contacts", "Cultivate allies at court",
     "Letters and quiet visits to the nobles who resent the Sheriff.", "marian", "marian_court",
     0.8, "BOUGH_CHARACTER", 0.3},
    {"marian_healing", "Run the healing house at Locksley",
     "Herbs, bandages and a warm bed for whoever needs them.", "marian", "marian_care", 0.9},
    {"marian_records", "Keep a record of the Sheriff's seizures",
     "Every field and every sack taken, written down for the day of reckoning.", "marian",
     "BOUGH_UNDERSTANDING", 0.6},
}};

// Without Branches in this graph, each `furthers` has to be a Bough.
constexpr std::array<SampleLeaf, 6> ORG_LEAVES{{
    {"org_robin_relief", "Relief for the villages",
     "Robin's share of every prize goes to Locksley.", "robin", "BOUGH_POLITEIA", 0.8},
    {"org_lj_stores", "Keep the band's reserve", "Food, arrows and coin for the months ahead.",
     "littlejohn", "BOUGH_MASTERY", 0.9},
    {"org_lj_safehouses", "Hold the safe houses", "Hiding places that keep the band alive.",
     "littlejohn", "BOUGH_VITALITY", 0.7},
    {"org_marian_healing", "The healing house", "Care for the sick and the hungry of Locksley.",
     "marian", "BOUGH_CARE", 0.9},
    {"org_marian_court", "Allies at court", "Petitions against the Sheriff's taxes.", "marian",
     "BOUGH_POLITEIA", 0.7},
    {"org_lj_training", "Recruits' training", "Teaching the young men of the greenwood to fight.",
     "littlejohn", "BOUGH_CHARACTER", 0.5},
}};

// An entry has room for one Bough, so the villages appear twice under one id. Seeding upserts that
// node for both entries and wires it to `BOUGH_VITALITY` by 0.9 and to `BOUGH_CARE` by 0.7.
constexpr std::array<SampleParty, 3> ORG_PARTIES{{
    {"sheriff", "The Sheriff of Nottingham", "Collects the tax and keeps the King's order.",
     "BOUGH_POLITEIA", 0.8},
    {"villagers", "The Villages of Nottinghamshire", "Need bread through the winter.",
     "BOUGH_VITALITY", 0.9},
    {"villagers", "The Villages of Nottinghamshire", "Need their sick and old cared for.",
     "BOUGH_CARE", 0.7},
}};

// Files are made and reported in this order. The band's graph can leave its owner empty because
// seeding uses the owner for Branches only.
constexpr std::array<SampleGraph, 4> SAMPLES{{
    {"demo_robin.db", "robin", ROBIN_BRANCHES, ROBIN_LEAVES},
    {"demo_littlejohn.db", "littlejohn", LITTLEJOHN_BRANCHES, LITTLEJOHN_LEAVES},
    {"demo_marian.db", "marian", MARIAN_BRANCHES, MARIAN_LEAVES},
    {"demo_org.db", "", {}, ORG_LEAVES, ORG_PARTIES},
}};

}  // namespace

std::span<const SampleGraph> sample_graphs() {
    return SAMPLES;
}

}  // namespace velmora::demo_graphs
