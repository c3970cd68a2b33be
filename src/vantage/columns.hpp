#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graph_store/stored_values.hpp"
#include "support/record.hpp"

/// Text columns with a meaning. Each holds the stored text, or null, and reads it only when asked:
/// a session may come from another installation, and what we cannot read must survive all the same.
namespace velmora::vantage {

template <Worded Enum>
struct WordColumn : std::optional<std::string> {
    /// Nothing for null and for an unknown word.
    std::optional<Enum> get() const { return from_word<Enum>(value_or("")); }
    void set(Enum word) { emplace(to_word(word)); }
    bool is(Enum word) const { return get() == word; }
};

template <class T>
struct JsonColumn : std::optional<std::string> {
    /// Empty when the text is not a `T`.
    T get() const {
        return json::decode<T>(graph_store::kuzu_safe_json_loads(this->value_or(""))).value_or({});
    }
    void set(const T& content) {
        emplace(graph_store::kuzu_safe_json_dumps(json::encode(content)));
    }
};

template <class Item>
struct ListColumn : JsonColumn<std::vector<Item>> {
    /// Passes over what is not an `Item`.
    std::vector<Item> get() const {
        std::vector<Item> items;
        for (const auto& stored : stored_items()) {
            if (auto item = json::decode<Item>(stored)) items.push_back(std::move(*item));
        }
        return items;
    }

    /// Keeps also the items that `get` passes over.
    void append(const Item& item) {
        auto items = stored_items();
        items.push_back(json::encode(item));
        this->emplace(graph_store::kuzu_safe_json_dumps(items));
    }

    /// Every item as it is stored, also those that `get` passes over: a list.
    Json stored_items() const {
        Json stored = graph_store::kuzu_safe_json_loads(this->value_or(""));
        return stored.is_array() ? stored : Json::array();
    }
};

}  // namespace velmora::vantage
