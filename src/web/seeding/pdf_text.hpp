#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::web::seeding {

/// The plain text of each page of a PDF held in memory, in page order and joined with "\n";
/// nothing when the bytes are not a PDF that can be read to the end. The library's warnings go to
/// the console. Each call has a library context of its own, so calls may run on any threads.
std::optional<std::string> pdf_text(std::string_view bytes);

}  // namespace velmora::web::seeding
