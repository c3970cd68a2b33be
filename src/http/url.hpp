#pragma once

#include <string>
#include <string_view>

#include "support/ordered_map.hpp"

namespace velmora::http {

/// The parameters of a query or a form, decoded.
using Parameters = OrderedMap<std::string, std::string>;

/// Escapes every byte but letters, digits and "-._~", so the result fits anywhere in an address.
std::string percent_encode(std::string_view text);
/// A "%" without two hexadecimal digits stays as it is, and invalid UTF-8 is replaced.
std::string percent_decode(std::string_view text);

/// "a=1&b=x%20y": a query without its "?", or the body of a form.
std::string encode_form(const Parameters& parameters);
/// "+" is a blank, and of several values under one name the last holds.
Parameters decode_form(std::string_view form);

}  // namespace velmora::http
