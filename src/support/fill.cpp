/*
 * Finds the holes with one regex, compiled on the first call, and looks up each captured name;
 * names are word characters only, so `${a-b}` stays as it stands.
 */
#include "support/fill.hpp"

#include <stdexcept>

#include "support/lists.hpp"
#include "support/regex.hpp"

namespace velmora {

std::string fill(std::string_view pattern, std::initializer_list<Filling> fillings) {
    static const Regex hole(R"(\$\{(\w+)\})");
    return hole.replace(pattern, [&](const Match& match) {
        const auto* filling = lists::find(fillings, match.group(1), &Filling::name);
        if (!filling) throw std::logic_error("nothing fills " + match.group());
        return filling->text;
    });
}

}  // namespace velmora
