#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <semaphore>
#include <string>
#include <utility>
#include <vector>

#include "http/form.hpp"

namespace velmora::web::seeding {

/// What the uploaded documents of one request may take.
struct DocumentLimits {
    /// Code points of text, of all the documents together.
    std::size_t length;
    /// For reading the PDFs of the request, together.
    std::chrono::milliseconds time;
    /// Bytes that reading one PDF may hold at once.
    std::size_t memory;
    /// Of one PDF.
    int pages;
};

/// The readings of PDFs that may run at once, whichever requests they are for: each may hold up to
/// its `DocumentLimits::memory`, so that together they hold no more than `at_once` times that,
/// however many requests come at once. Thread-safe.
class PdfReaders {
public:
    explicit PdfReaders(std::ptrdiff_t at_once) : turns_(at_once) {}
    PdfReaders(const PdfReaders&) = delete;
    PdfReaders& operator=(const PdfReaders&) = delete;

    /// One reading's right to run, given back when it goes.
    class Turn {
    public:
        explicit Turn(PdfReaders& readers) : readers_(&readers) {}
        Turn(Turn&& other) noexcept : readers_(std::exchange(other.readers_, nullptr)) {}
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (readers_) readers_->turns_.release();
        }

    private:
        PdfReaders* readers_;
    };

    /// Waits for a turn, but not past `deadline`.
    std::optional<Turn> turn_before(std::chrono::steady_clock::time_point deadline);

private:
    std::counting_semaphore<> turns_;
};

struct DocumentText {
    /// The text of each file in turn, each followed by a blank line, cut to the limit's length.
    std::string text;
    /// A sentence for each PDF that was not read, or not whole, which names the file and says why.
    std::vector<std::string> unread;
};

/// A file whose name ends in ".pdf" is read as a PDF, or as text when it is no PDF that can be
/// read; any other as text, with each invalid byte replaced. Files after the text has reached its
/// length are not read. Each PDF waits for its turn among `readers`, and one whose turn does not
/// come within the limit's time is left unread.
DocumentText document_text(const http::Uploads& files, const DocumentLimits& limits,
                           PdfReaders& readers);

}  // namespace velmora::web::seeding
