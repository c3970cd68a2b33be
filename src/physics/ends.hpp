#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

/// The sixteen basal ends and the links between them. Ids are compared exactly.
namespace velmora::physics {

inline constexpr std::size_t PILLAR_COUNT = 8;
inline constexpr std::size_t END_COUNT = 2 * PILLAR_COUNT;
inline constexpr std::string_view ROOT_PREFIX = "ROOT_";
inline constexpr std::string_view BOUGH_PREFIX = "BOUGH_";

struct End {
    std::string_view id;
    std::string_view name;
    /// The Root that a Bough furthers; empty for a Root.
    std::string_view parent;

    constexpr bool is_root() const { return parent.empty(); }
};

/// In the order of seeding, of prompts and of stored impact vectors.
inline constexpr std::array<End, END_COUNT> ENDS{{
    {"ROOT_PRESERVATION", "Root: Preservation", ""},
    {"ROOT_JUSTICE", "Root: Justice", ""},
    {"ROOT_FREEDOM", "Root: Freedom", ""},
    {"ROOT_CONNECTION", "Root: Connection", ""},
    {"ROOT_FLOURISHING", "Root: Flourishing", ""},
    {"ROOT_AGENCY", "Root: Agency", ""},
    {"ROOT_BEAUTY", "Root: Beauty", ""},
    {"ROOT_REASON", "Root: Reason", ""},
    {"BOUGH_VITALITY", "Bough: Vitality", "ROOT_PRESERVATION"},
    {"BOUGH_POLITEIA", "Bough: Politeia", "ROOT_JUSTICE"},
    {"BOUGH_CHARACTER", "Bough: Character", "ROOT_FREEDOM"},
    {"BOUGH_DIALECTIC", "Bough: Dialectic", "ROOT_CONNECTION"},
    {"BOUGH_CARE", "Bough: Care", "ROOT_FLOURISHING"},
    {"BOUGH_MASTERY", "Bough: Mastery", "ROOT_AGENCY"},
    {"BOUGH_AESTHETICS", "Bough: Aesthetics", "ROOT_BEAUTY"},
    {"BOUGH_UNDERSTANDING", "Bough: Understanding", "ROOT_REASON"},
}};
inline constexpr auto ROOTS = std::span(ENDS).first<PILLAR_COUNT>();
inline constexpr auto BOUGHS = std::span(ENDS).last<PILLAR_COUNT>();

/// The ids of `ENDS`.
inline constexpr auto MANIFOLD_ORDER = [] {
    std::array<std::string_view, END_COUNT> ids;
    for (std::size_t k = 0; k < END_COUNT; ++k) ids[k] = ENDS[k].id;
    return ids;
}();
inline constexpr auto ROOT_IDS = std::span(MANIFOLD_ORDER).first<PILLAR_COUNT>();
inline constexpr auto BOUGH_IDS = std::span(MANIFOLD_ORDER).last<PILLAR_COUNT>();

/// The order of the cascade's vectors: once round the ring of Roots, then round that of Boughs.
inline constexpr std::array<std::string_view, END_COUNT> MANIFOLD_NODES{
    "ROOT_REASON",         "ROOT_FREEDOM",    "ROOT_JUSTICE",     "ROOT_AGENCY",
    "ROOT_PRESERVATION",   "ROOT_CONNECTION", "ROOT_FLOURISHING", "ROOT_BEAUTY",
    "BOUGH_UNDERSTANDING", "BOUGH_CHARACTER", "BOUGH_POLITEIA",   "BOUGH_MASTERY",
    "BOUGH_VITALITY",      "BOUGH_DIALECTIC", "BOUGH_CARE",       "BOUGH_AESTHETICS",
};

/// Where `id` stands in `order`, which is `MANIFOLD_ORDER` or `MANIFOLD_NODES`.
constexpr std::optional<std::size_t> position_in(std::span<const std::string_view> order,
                                                 std::string_view id) {
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (order[k] == id) return k;
    }
    return std::nullopt;
}

/// Null unless `id` is one of the sixteen.
constexpr const End* find_end(std::string_view id) {
    const auto position = position_in(MANIFOLD_ORDER, id);
    return position ? &ENDS[*position] : nullptr;
}

/// One of the eight, not merely an id with the prefix.
constexpr bool is_root(std::string_view id) {
    return position_in(ROOT_IDS, id).has_value();
}
constexpr bool is_bough(std::string_view id) {
    return position_in(BOUGH_IDS, id).has_value();
}

/// Two ends that resonate with each other, in both directions.
struct Link {
    std::string_view a;
    std::string_view b;
};
using Ring = std::array<Link, PILLAR_COUNT>;

/// Links each id to the next, and the last to the first.
constexpr Ring ring_through(std::span<const std::string_view, PILLAR_COUNT> ids) {
    Ring ring;
    for (std::size_t k = 0; k < PILLAR_COUNT; ++k) ring[k] = {ids[k], ids[(k + 1) % PILLAR_COUNT]};
    return ring;
}

inline constexpr Ring PILLAR_RING = ring_through(std::span(MANIFOLD_NODES).first<PILLAR_COUNT>());
inline constexpr Ring BOUGH_RING = ring_through(std::span(MANIFOLD_NODES).last<PILLAR_COUNT>());

/// Links across the rings. They are seeded into graphs and play no part in the cascade.
inline constexpr Ring FOUNDATION_COUPLING{{
    {"BOUGH_DIALECTIC", "BOUGH_POLITEIA"},
    {"BOUGH_DIALECTIC", "BOUGH_AESTHETICS"},
    {"BOUGH_CHARACTER", "BOUGH_CARE"},
    {"BOUGH_VITALITY", "BOUGH_CARE"},
    {"BOUGH_POLITEIA", "ROOT_FREEDOM"},
    {"BOUGH_UNDERSTANDING", "ROOT_BEAUTY"},
    {"ROOT_JUSTICE", "ROOT_FLOURISHING"},
    {"ROOT_FREEDOM", "ROOT_FLOURISHING"},
}};

struct LinkWeights {
    /// Between a Bough and its Root.
    double furthers;
    double pillar_ring;
    double bough_ring;
};

/// What a graph is seeded with.
inline constexpr LinkWeights SEEDED_WEIGHTS{
    .furthers = 0.85, .pillar_ring = 0.85, .bough_ring = 0.7};
inline constexpr double SEEDED_COUPLING_WEIGHT = 0.75;
inline constexpr double SEEDED_TENSION_WEIGHT = 0.9;

/// What the cascade uses, whatever a graph holds.
inline constexpr LinkWeights CASCADE_WEIGHTS{
    .furthers = 0.6, .pillar_ring = 0.3, .bough_ring = 0.2};

}  // namespace velmora::physics
