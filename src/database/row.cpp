/*
 * Throws `Error` where a cell does not hold what its field needs, or a query gives more or fewer
 * columns than the row has fields.
 */
#include "database/row.hpp"

#include <fmt/format.h>

#include "database/error.hpp"

namespace velmora::database::reading {

void refuse(std::string_view wanted) {
    throw Error(fmt::format("A column of the database does not hold {}.", wanted));
}

void require_width(const Cells& cells, std::size_t fields) {
    if (cells.size() == fields) return;
    throw Error(fmt::format("A query gave {} columns for a row of {}.", cells.size(), fields));
}

}  // namespace velmora::database::reading
