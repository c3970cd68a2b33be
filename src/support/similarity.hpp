#pragma once

#include <string_view>

namespace velmora::text {

/// The Ratcliff/Obershelp ratio over code points, from 0 to 1: twice the length of the matching
/// blocks over the length of both texts. The longest block is taken first, the earliest on a tie,
/// and then the same on either side of it.
///
/// It is not symmetric: in a `second` of 200 code points or more, characters that make up more
/// than about a hundredth of it only extend a block and never start one.
double similarity(std::string_view first, std::string_view second);

}  // namespace velmora::text
