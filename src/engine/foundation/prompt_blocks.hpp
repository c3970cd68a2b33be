#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/fill.hpp"

/// The optional parts of a prompt. Each is empty when its content is.
namespace velmora::engine {

/// As `fill`, where the first filling is the content.
std::string fill_if_given(std::string_view pattern, std::initializer_list<Filling> fillings);

/// `content` between `before` and `after`.
std::string framed(std::string_view before, std::string_view content, std::string_view after = "");

/// The heading and the content between two line breaks.
std::string prompt_section(std::string_view heading, std::string_view content);

/// `content` and an empty line.
std::string paragraph(std::string_view content);

/// A paragraph below a line of its own.
std::string headed_paragraph(std::string_view heading, std::string_view content);

/// One line for each item, without a final line break.
std::string bulleted(const std::vector<std::string>& items, std::string_view bullet);

}  // namespace velmora::engine
