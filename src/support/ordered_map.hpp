/*
 * Keeps the entries in a vector, in order of insertion, beside a sorted index from each key to its
 * position there. Iteration walks the vector, while lookups go through the index. Both must change
 * together: `append` is where entries are added, and `erase` closes the gap in both.
 */
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velmora {

/// A map that iterates in the order of first insertion: a key that is set again keeps its place.
/// As with a vector, inserting or erasing invalidates references. Keys must not be changed through
/// an iterator.
template <class Key, class Value>
class OrderedMap {
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        // A repeated key keeps its first place and takes its last value: {a, 1}, {b, 2}, {a, 3}
        // gives a = 3, then b = 2.
        for (const auto& [key, value] : entries) set(key, value);
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    /// Copy these to sort them.
    const std::vector<value_type>& entries() const { return entries_; }

    /// Null when the key is absent.
    template <class Lookup = Key>
    const Value* find(const Lookup& key) const {
        // The index compares with `std::less<>`, so a key can be looked up by another type that
        // compares with it, such as a `std::string_view` for a `std::string`, without building a
        // `Key`.
        const auto place = places_.find(key);
        return place == places_.end() ? nullptr : &entries_[place->second].second;
    }
    template <class Lookup = Key>
    Value* find(const Lookup& key) {
        // Casting const away is sound because this overload runs only on a map that is not const.
        return const_cast<Value*>(std::as_const(*this).find(key));
    }
    template <class Lookup = Key>
    bool contains(const Lookup& key) const {
        return places_.contains(key);
    }
    template <class Lookup = Key>
    const Value& at(const Lookup& key) const {
        if (const auto* value = find(key)) return *value;
        throw std::out_of_range("the map has no such key");
    }
    template <class Lookup = Key>
    Value get_or(const Lookup& key, Value fallback) const {
        const auto* value = find(key);
        return value ? *value : std::move(fallback);
    }

    // An absent key is added at the end with an empty `Value{}`, so even a read through this can
    // grow the map; `find` does not.
    Value& operator[](const Key& key) {
        auto* value = find(key);
        return value ? *value : append(key, Value{});
    }
    void set(const Key& key, Value value) {
        if (auto* present = find(key)) {
            *present = std::move(value);
        } else {
            append(key, std::move(value));
        }
    }
    /// Leaves a present key alone; says whether it inserted.
    bool insert(const Key& key, Value value) {
        if (contains(key)) return false;
        append(key, std::move(value));
        return true;
    }
    bool erase(const Key& key) {
        const auto removed = places_.extract(key);
        if (!removed) return false;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(removed.mapped()));
        // Entries behind the gap have moved down by one. Erasing b from a, b, c at 0, 1, 2 moves c
        // from 2 to 1. This visits the whole index, so the cost grows with the size of the map.
        for (auto& [other, place] : places_) place -= place > removed.mapped() ? 1 : 0;
        return true;
    }
    void clear() { *this = {}; }

    // Order counts: the same pairs inserted in another order are not equal.
    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

private:
    // The key must be absent, or the vector would gain a second entry that the index does not
    // know. The size is read before the vector grows, when it is still the new entry's position.
    Value& append(const Key& key, Value value) {
        places_.emplace(key, entries_.size());
        return entries_.emplace_back(key, std::move(value)).second;
    }

    std::vector<value_type> entries_;
    std::map<Key, std::size_t, std::less<>> places_;
};

}  // namespace velmora
