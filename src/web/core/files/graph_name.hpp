#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.hpp"

/// The one rule for a name that a person or a model typed for a graph, a person or a party, on
/// every path that makes one.
namespace velmora::web {

/// What differs between the makers: the field that a refusal names, their own words for a name
/// that is empty, and whether the name is of a file beside the system's own.
struct NameRule {
    std::string_view field;
    /// Empty for "<field> cannot be empty.".
    std::string_view when_empty = {};
    /// A project's file lies in a folder of its own, where no name is the system's.
    bool beside_system_files = true;
};

/// A name that every path can make, open, list and remove: trimmed, with "_" for each blank
/// within, as in "Ann_Lee". Made only by `typed`, so whatever holds one holds a name that passed.
class GraphName {
public:
    /// Refuses, with one sentence for an answer 400, a name that is empty once trimmed; one too
    /// long for a file, with the suffixes of its side files, to be named after it; one that holds
    /// a control or format character (a line break, U+200B, a mark that turns the direction of the
    /// text); ".", "..", "/" or "\"; one that draws nothing (U+2800, a combining mark alone); and,
    /// unless `rule` says otherwise, the names that the system keeps, as `is_reserved_graph_name`
    /// says. Case stays.
    static Result<GraphName> typed(std::string_view given, const NameRule& rule);

    const std::string& text() const { return text_; }
    /// Its database in the data directory, which need not exist.
    std::filesystem::path database() const;

    bool operator==(const GraphName&) const = default;

private:
    explicit GraphName(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

/// As `GraphName::typed`, throwing `http::HttpError` 400 with its sentence.
GraphName graph_name_of(std::string_view given, const NameRule& rule);

}  // namespace velmora::web
