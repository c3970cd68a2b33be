#pragma once

#include <chrono>
#include <cstddef>
#include <string>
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

struct DocumentText {
    /// The text of each file in turn, each followed by a blank line, cut to the limit's length.
    std::string text;
    /// A sentence for each PDF that was not read, or not whole, which names the file and says why.
    std::vector<std::string> unread;
};

/// A file whose name ends in ".pdf" is read as a PDF, or as text when it is no PDF that can be
/// read; any other as text, with each invalid byte replaced. Files after the text has reached its
/// length are not read.
DocumentText document_text(const http::Uploads& files, const DocumentLimits& limits);

}  // namespace velmora::web::seeding
