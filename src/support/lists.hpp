#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <ranges>
#include <type_traits>
#include <vector>

/// Everyday operations on lists. Each keeps the order of its items and returns a vector of its own.
/// A `project` or `keep` argument is a callable or a pointer to a member.
namespace velmora::lists {

template <class Range>
using VectorOf = std::vector<std::ranges::range_value_t<Range>>;

template <std::ranges::input_range Range, class Projection = std::identity>
auto map(Range&& items, Projection project = {}) {
    using Item = std::ranges::range_reference_t<Range>;
    std::vector<std::remove_cvref_t<std::invoke_result_t<Projection&, Item&>>> mapped;
    for (auto&& item : items) mapped.push_back(std::invoke(project, item));
    return mapped;
}

template <std::ranges::input_range Range, class Predicate>
VectorOf<Range> filter(const Range& items, Predicate keep) {
    VectorOf<Range> kept;
    for (const auto& item : items) {
        if (std::invoke(keep, item)) kept.push_back(item);
    }
    return kept;
}

/// The first `count` items, or all when there are fewer.
template <std::ranges::random_access_range Range>
VectorOf<Range> first(const Range& items, std::size_t count) {
    return {items.begin(), items.begin() + std::min(count, std::size(items))};
}

/// The last `count` items, or all when there are fewer.
template <std::ranges::random_access_range Range>
VectorOf<Range> last(const Range& items, std::size_t count) {
    return {items.end() - std::min(count, std::size(items)), items.end()};
}

/// The first item whose projection equals `wanted`, or null.
template <std::ranges::input_range Range, class Wanted, class Projection = std::identity>
auto find(Range& items, const Wanted& wanted, Projection project = {})
    -> decltype(&*std::begin(items)) {
    for (auto& item : items) {
        if (std::invoke(project, item) == wanted) return &item;
    }
    return nullptr;
}

template <std::ranges::input_range Range, class Wanted, class Projection = std::identity>
bool contains(const Range& items, const Wanted& wanted, Projection project = {}) {
    return find(items, wanted, project) != nullptr;
}

/// Appends `item` unless an equal one is there; says whether it did.
template <class Item>
bool add_once(std::vector<Item>& items, std::type_identity_t<Item> item) {
    if (contains(items, item)) return false;
    items.push_back(std::move(item));
    return true;
}

template <class Item, std::ranges::input_range Range>
void append(std::vector<Item>& items, const Range& more) {
    items.insert(items.end(), std::begin(more), std::end(more));
}

/// Without repeats; the first of equal items stays. Quadratic, so for short lists.
template <std::ranges::input_range Range>
VectorOf<Range> unique(const Range& items) {
    VectorOf<Range> kept;
    for (const auto& item : items) add_once(kept, item);
    return kept;
}

/// A stable sort; pass `std::greater{}` for the largest first.
template <std::ranges::input_range Range, class Projection = std::identity,
          class Less = std::less<>>
VectorOf<Range> sorted(const Range& items, Projection project = {}, Less less = {}) {
    VectorOf<Range> ordered(std::begin(items), std::end(items));
    std::stable_sort(ordered.begin(), ordered.end(), [&](const auto& a, const auto& b) {
        return less(std::invoke(project, a), std::invoke(project, b));
    });
    return ordered;
}

/// Adds from the first item to the last.
template <std::ranges::input_range Range, class Projection = std::identity>
double sum(const Range& items, Projection project = {}) {
    double total = 0.0;
    for (const auto& item : items) total += std::invoke(project, item);
    return total;
}

}  // namespace velmora::lists
