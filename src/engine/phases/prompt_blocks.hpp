#pragma once

#include <string>
#include <string_view>

#include "engine/phases/packet.hpp"

/// The optional parts of this folder's prompts. Each is empty when its content is.
namespace velmora::engine::phases {

/// `content` between `before` and `after`.
std::string framed(std::string_view before, std::string_view content, std::string_view after);

/// `content` and an empty line.
std::string paragraph(std::string_view content);

/// A paragraph below a line of its own.
std::string section(std::string_view heading, std::string_view content);

/// One line for each item, without a final line break.
std::string bulleted(const Texts& items, std::string_view bullet);

/// The same with "  1. ", "  2. " and so on.
std::string numbered(const Texts& items);

}  // namespace velmora::engine::phases
