#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "graph_store/driver.hpp"

/// The guide's reply as a person reads it. A model sometimes repeats what it has seen of the
/// service's console, or the ids with which its prompt names the graph; neither means anything to
/// the person.
namespace velmora::web::help_chat {

/// Whether the line begins as the console's lines do: with one of the tags of `console::TAGS`,
/// such as "[TIMER]:", "[THINK CLOSE]", "[demo/org/rights]" or "[*]", maybe after blanks and "->",
/// or is a routing line such as "CHAT -> OpenAI". A step in brackets, "[2/5]", is the writer's.
bool is_console_line(std::string_view line);

/// The reply without its console lines, wherever they stand, and without the console's tags within
/// a line: a tag with its colon takes the rest of its line with it. Trimmed.
std::string without_console_lines(std::string_view reply);

/// The name of an id, or nothing for what names nothing.
using NameOfId = std::function<std::optional<std::string>(std::string_view id)>;

/// The reply with every id that `name_of` knows in its place: an id in backticks or bare becomes
/// its name, and an "[id: …]" or "(id: …)" goes where the name stands just before it. Whatever
/// `name_of` does not know stays as it is.
std::string with_names_for_ids(std::string_view reply, const NameOfId& name_of);

/// The names of the graph's ends, Branches and Leaves. Reading the graph may throw
/// `database::Error`.
NameOfId names_in_graph(const graph_store::KuzuDriver& driver);

}  // namespace velmora::web::help_chat
