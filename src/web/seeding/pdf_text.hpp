#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::web::seeding {

/// Where the reading of a PDF stops, besides at `enough` bytes of text.
struct PdfBudget {
    /// Pages read at most.
    std::optional<int> pages;
    /// Time spent at most, also in the middle of a page, as one whose contents inflate without
    /// end would take it.
    std::optional<std::chrono::milliseconds> time;
};

/// The plain text of each page of a PDF held in memory, in page order and joined with "\n", up to
/// the page at which it reaches `enough` bytes, so that a few bytes that claim a billion pages take
/// no longer than that many bytes of text; nothing when the bytes are not a PDF that can be read
/// so far. Once the budget is spent, the text read until then, which may be empty. The library's
/// warnings go to the console. Each call has a library context of its own, so calls may run on any
/// threads.
std::optional<std::string> pdf_text(std::string_view bytes, std::size_t enough,
                                    const PdfBudget& budget = {});

}  // namespace velmora::web::seeding
