#pragma once

#include <string>
#include <string_view>

/// Both take any text, since ids also come from models and from stored rows.
namespace velmora::physics {

/// "Care" and "Root Justice".
std::string tiered_end_name(std::string_view end_id);

/// "Care" and "Justice". An unknown id shows as itself.
std::string domain_name(std::string_view end_id);

}  // namespace velmora::physics
