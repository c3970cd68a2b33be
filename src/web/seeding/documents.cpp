/*
 * Turns the uploads of one request into a single text of bounded length, with a sentence for each
 * PDF that a limit kept from being read whole. `document_text` sets one deadline before its loop,
 * so waiting for a turn and reading draw on the same time for all the PDFs. A PDF is parsed only
 * while a turn is held, and its partial text is kept. Other files, and those that cannot be read
 * as PDFs, go in as repaired bytes.
 */
#include "web/seeding/documents.hpp"

#include <fmt/format.h>

#include "support/text.hpp"
#include "web/seeding/pdf_text.hpp"

namespace velmora::web::seeding {
namespace {

/// The most bytes that this many code points take.
constexpr std::size_t BYTES_PER_CODE_POINT = 4;

/// What kept a PDF from being read whole.
enum class Unread { Time, Memory, NoTurn };

std::string why_unread(Unread reason, const DocumentLimits& limits) {
    const auto seconds = std::chrono::duration<double>(limits.time).count();
    if (reason == Unread::Memory) {
        return fmt::format("reading it would take more than {} MB of memory", limits.memory >> 20);
    }
    if (reason == Unread::NoTurn) {
        return fmt::format("other documents were being read for all of the {:g} seconds that "
                           "these may take; try again in a moment",
                           seconds);
    }
    return fmt::format("reading the documents took longer than the {:g} seconds they may take",
                       seconds);
}

struct PdfReading {
    PdfText read;
    std::optional<Unread> unread;
};

/// Nothing when the bytes are no PDF that can be read.
std::optional<PdfReading> read_pdf(const http::Upload& file, const DocumentLimits& limits,
                                   const PdfBudget& budget, PdfReaders& readers) {
    const auto turn = readers.turn_before(*budget.deadline);
    if (!turn) return PdfReading{.unread = Unread::NoTurn};
    // The limit counts code points but the reader counts bytes: 1000 code points ask for up to
    // 4000 bytes. The turn is held until this function returns.
    auto read = pdf_text(file.content, limits.length * BYTES_PER_CODE_POINT, budget);
    if (!read) return std::nullopt;
    std::optional<Unread> unread;
    if (read->stopped_by) {
        unread = *read->stopped_by == PdfLimit::Memory ? Unread::Memory : Unread::Time;
    }
    return PdfReading{.read = *std::move(read), .unread = unread};
}

/// The first `length` code points of the bytes with each invalid byte replaced, repaired from no
/// more bytes than so many code points can take.
std::string text_head(std::string_view bytes, std::size_t length) {
    // The cut may split a code point, but the whole ones before it number at least `length`, so
    // `text::head` drops the broken tail.
    return text::head(text::repair_utf8(bytes.substr(0, length * BYTES_PER_CODE_POINT)), length);
}

std::string unread_sentence(const http::Upload& file, const PdfReading& reading,
                            const DocumentLimits& limits) {
    return fmt::format("\"{}\" was {}: {}.", text::repair_utf8(file.filename),
                       reading.read.text.empty() ? "not read" : "read only in part",
                       why_unread(*reading.unread, limits));
}

}  // namespace

std::optional<PdfReaders::Turn> PdfReaders::turn_before(
    std::chrono::steady_clock::time_point deadline) {
    // A `Turn` may be made only after an acquire, because its destructor releases.
    if (!turns_.try_acquire_until(deadline)) return std::nullopt;
    return Turn(*this);
}

DocumentText document_text(const http::Uploads& files, const DocumentLimits& limits,
                           PdfReaders& readers) {
    const PdfBudget budget{.pages = limits.pages,
                           .deadline = std::chrono::steady_clock::now() + limits.time,
                           .memory = limits.memory};
    DocumentText documents;
    for (const auto& file : files) {
        // The blank lines count too: with a limit of 10, a first file of 7 leaves 1 for the
        // second.
        const auto taken = text::length(documents.text);
        if (taken >= limits.length) break;
        std::optional<PdfReading> reading;
        if (text::lower(file.filename).ends_with(".pdf")) {
            reading = read_pdf(file, limits, budget, readers);
        }
        if (reading && reading->unread) {
            documents.unread.push_back(unread_sentence(file, *reading, limits));
        }
        documents.text +=
            text_head(reading ? reading->read.text : file.content, limits.length - taken) + "\n\n";
    }
    // The last blank line can pass the limit by two: in that example 9 + 1 + 2 = 12, cut to 10.
    documents.text = text::head(documents.text, limits.length);
    return documents;
}

}  // namespace velmora::web::seeding
