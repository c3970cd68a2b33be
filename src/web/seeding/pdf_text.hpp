#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::web::seeding {

/// The plain text of each page of a PDF held in memory, in page order and joined with "\n", up to
/// the page at which it reaches `enough` bytes, so that a few bytes that claim a billion pages take
/// no longer than that many bytes of text; nothing when the bytes are not a PDF that can be read
/// so far. The library's warnings go to the console. Each call has a library context of its own,
/// so calls may run on any threads.
std::optional<std::string> pdf_text(std::string_view bytes, std::size_t enough);

}  // namespace velmora::web::seeding
