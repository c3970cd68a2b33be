#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <boost/pfr/core.hpp>

#include "database/value.hpp"

/// How the columns of a result become a C++ value.
///
/// A row of one column is read as a text, a number, a bool, a worded enum, a `Value`, or an
/// optional or vector of those. A wider row is read as a plain struct, pair or tuple with one such
/// field for each column, in order; the struct needs no description and may be local to its
/// function.
///
/// Null leaves a field as it was declared: `double weight = 0.5` reads null as 0.5, a text reads it
/// as empty, and a `std::optional` tells it apart. An optional enum is empty also for a word that
/// it does not know. Any other mismatch throws `Error`.
namespace velmora::database {

using Cells = std::vector<Value>;

namespace reading {

[[noreturn]] void refuse(std::string_view wanted);
void require_width(const Cells& cells, std::size_t fields);

template <class T>
const T& content(const Value& cell, std::string_view wanted) {
    const auto* held = std::get_if<T>(&cell.content());
    if (!held) refuse(wanted);
    return *held;
}

template <class T>
void read(const Value& cell, T& field) {
    if (cell.is_null()) return;
    if constexpr (std::same_as<T, Value>) {
        field = cell;
    } else if constexpr (std::same_as<T, std::string>) {
        field = content<std::string>(cell, "a text");
    } else if constexpr (std::same_as<T, bool>) {
        field = content<bool>(cell, "a truth value");
    } else if constexpr (std::integral<T>) {
        field = static_cast<T>(content<std::int64_t>(cell, "an integer"));
    } else if constexpr (std::floating_point<T>) {
        const auto* whole = std::get_if<std::int64_t>(&cell.content());
        field = whole ? static_cast<T>(*whole) : content<double>(cell, "a number");
    } else if constexpr (Worded<T>) {
        const auto word = from_word<T>(content<std::string>(cell, "a word"));
        if (!word) refuse("one of its known words");
        field = *word;
    } else if constexpr (std::ranges::range<T>) {
        field.clear();
        for (const auto& item : content<Value::List>(cell, "a list"))
            read(item, field.emplace_back());
    } else if constexpr (Worded<typename T::value_type>) {
        field = from_word<typename T::value_type>(content<std::string>(cell, "a word"));
    } else {
        read(cell, field.emplace());
    }
}

}  // namespace reading

template <class Row>
Row read_row(const Cells& cells) {
    Row row{};
    const auto read_fields = [&](auto&... fields) {
        reading::require_width(cells, sizeof...(fields));
        auto cell = cells.begin();
        (reading::read(*cell++, fields), ...);
    };
    if constexpr (requires { std::tuple_size<Row>::value; }) {
        std::apply(read_fields, row);
    } else if constexpr (std::is_aggregate_v<Row>) {
        std::apply(read_fields, boost::pfr::structure_tie(row));
    } else {
        read_fields(row);
    }
    return row;
}

template <class Row>
std::vector<Row> read_rows(const std::vector<Cells>& table) {
    std::vector<Row> rows;
    rows.reserve(table.size());
    for (const auto& cells : table) rows.push_back(read_row<Row>(cells));
    return rows;
}

}  // namespace velmora::database
