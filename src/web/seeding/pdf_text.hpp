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
    /// When reading stops, also in the middle of a page, as one whose contents inflate without
    /// end would take it. Several documents may share it.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    /// Bytes that the library may hold at once, for a font or a stream that inflates far beyond
    /// its file.
    std::optional<std::size_t> memory;
};

/// What ended the reading of a PDF before it had read enough or reached the end.
enum class PdfLimit { Time, Memory };

struct PdfText {
    /// In page order and joined with "\n"; where the reading stopped early, what it read until
    /// then, which may be empty.
    std::string text;
    std::optional<PdfLimit> stopped_by;
};

/// The plain text of each page of a PDF held in memory, up to the page at which it reaches
/// `enough` bytes, so that a few bytes that claim a billion pages take no longer than that many
/// bytes of text; nothing when the bytes are not a PDF that can be read so far. A document that
/// needs more time or memory than the budget gives ends where it ran out, and says which ran out.
/// The library's warnings go to the console. Each call has a library context of its own, so calls
/// may run on any threads.
std::optional<PdfText> pdf_text(std::string_view bytes, std::size_t enough,
                                const PdfBudget& budget = {});

}  // namespace velmora::web::seeding
