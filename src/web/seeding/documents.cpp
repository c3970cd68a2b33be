#include "web/seeding/documents.hpp"

#include <fmt/format.h>

#include "support/text.hpp"
#include "web/seeding/pdf_text.hpp"

namespace velmora::web::seeding {
namespace {

/// The most bytes that this many code points take.
constexpr std::size_t BYTES_PER_CODE_POINT = 4;

std::string why_unread(PdfLimit limit, const DocumentLimits& limits) {
    if (limit == PdfLimit::Memory) {
        return fmt::format("reading it would take more than {} MB of memory", limits.memory >> 20);
    }
    return fmt::format("reading the documents took longer than the {:g} seconds they may take",
                       std::chrono::duration<double>(limits.time).count());
}

std::string unread_sentence(const http::Upload& file, const PdfText& read,
                            const DocumentLimits& limits) {
    return fmt::format("\"{}\" was {}: {}.", text::repair_utf8(file.filename),
                       read.text.empty() ? "not read" : "read only in part",
                       why_unread(*read.stopped_by, limits));
}

}  // namespace

DocumentText document_text(const http::Uploads& files, const DocumentLimits& limits) {
    const PdfBudget budget{.pages = limits.pages,
                           .deadline = std::chrono::steady_clock::now() + limits.time,
                           .memory = limits.memory};
    DocumentText documents;
    for (const auto& file : files) {
        if (text::length(documents.text) >= limits.length) break;
        std::optional<PdfText> read;
        if (text::lower(file.filename).ends_with(".pdf")) {
            read = pdf_text(file.content, limits.length * BYTES_PER_CODE_POINT, budget);
        }
        if (read && read->stopped_by) {
            documents.unread.push_back(unread_sentence(file, *read, limits));
        }
        documents.text += text::repair_utf8(read ? read->text : file.content) + "\n\n";
    }
    documents.text = text::head(documents.text, limits.length);
    return documents;
}

}  // namespace velmora::web::seeding
