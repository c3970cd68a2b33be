/*
 * Checks what document_text gives back when uploads run into the limits on time, memory or length,
 * or find no reader free. Uploads are built in memory and passed with the limits and a PdfReaders
 * of one or two readers. The result has two sides: text joins what could be read, and unread holds
 * a sentence for a document that was given up. One refused document does not stop the others in
 * its request.
 */
#include "web/seeding/documents.hpp"

#include <future>
#include <latch>

#include <gmock/gmock.h>

#include "kit/web/pdf.hpp"
#include "support/text.hpp"

namespace velmora::web::seeding {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::size_t MIB = std::size_t{1} << 20;
// Tests that are about one limit copy these and change that limit alone.
constexpr DocumentLimits LIMITS{
    .length = 1'000, .time = std::chrono::seconds(30), .memory = 16 * MIB, .pages = 10};

TEST(DocumentText, OneRequestsDocumentsShareTheirTime) {
    // This document uses up the whole 300 ms, so the small one after it is refused with the same
    // sentence: the time belongs to the request and does not start again for each document.
    const http::Uploads files{{"endless.pdf", kit::pdf_of_inflating_page(std::size_t{1} << 28)},
                              {"after.pdf", kit::pdf_saying({"Pilots since 1890"})},
                              {"notes.txt", "Dredging plan"}};
    auto limits = LIMITS;
    limits.time = std::chrono::milliseconds(300);
    PdfReaders readers(1);
    const auto read = document_text(files, limits, readers);
    // Each document adds its text and two newlines, and an unread one adds only the newlines, so
    // two of them put four in front of the plan. Plain text is still read after the time is spent.
    EXPECT_EQ(read.text, "\n\n\n\nDredging plan\n\n");
    const auto late = "reading the documents took longer than the 0.3 seconds they may take.";
    EXPECT_THAT(read.unread, ElementsAre("\"endless.pdf\" was not read: " + std::string(late),
                                         "\"after.pdf\" was not read: " + std::string(late)));
}

TEST(DocumentText, SaysWhichDocumentsTookMoreMemoryThanTheyMay) {
    const auto word = kit::pdf_of_endless_word(64 * MIB);
    const http::Uploads files{{"first.PDF", word},
                              {"font.pdf", kit::pdf_of_inflating_font(64 * MIB)},
                              {"second.pdf", word},
                              {"kept.pdf", kit::pdf_saying({"Pilots since 1890"})}};
    PdfReaders readers(1);
    const auto read = document_text(files, LIMITS, readers);
    // This word comes from font.pdf, which is read although its font is built with four times the
    // 16 MiB limit.
    EXPECT_THAT(read.text, HasSubstr("Inflated"));
    EXPECT_THAT(read.text, HasSubstr("Pilots since 1890"));
    const auto more = ": reading it would take more than 16 MB of memory.";
    EXPECT_THAT(read.unread, ElementsAre("\"first.PDF\" was not read" + std::string(more),
                                         "\"second.pdf\" was not read" + std::string(more)));
}

TEST(DocumentText, TakesOfATextNoMoreThanItsLength) {
    // Bytes that are no UTF-8 take three times as many once each is replaced.
    const http::Uploads files{{"notes.txt", std::string(16 * MIB, '\xff')}};
    PdfReaders readers(1);
    // Asked once here so that the peak of building the uploads does not count in the next answer.
    const auto after_fixtures = kit::peak_memory_since_last_asked();
    const auto read = document_text(files, LIMITS, readers);
    EXPECT_LT(kit::peak_memory_since_last_asked(),
              after_fixtures + kit::peak_while_holding(4 * MIB));
    // U+FFFD takes three bytes, so replacing the whole file would need 48 MiB, far over the 4 MiB
    // allowed above.
    std::string replaced;
    while (text::length(replaced) < LIMITS.length) replaced += "\uFFFD";
    EXPECT_EQ(read.text, replaced);
}

TEST(DocumentText, ManyRequestsAtOnceHoldNoMoreMemoryThanTheirReadersMay) {
    constexpr int REQUESTS = 8;
    auto limits = LIMITS;
    limits.memory = 32 * MIB;
    const http::Uploads files{{"endless.pdf", kit::pdf_of_endless_word(128 * MIB)}};
    // Two readers of 32 MiB each may hold 64 MiB together, while eight readings of over 16 MiB
    // each would pass 128 MiB.
    PdfReaders readers(2);
    const auto after_fixtures = kit::peak_memory_since_last_asked();
    // Holds every thread until the last has started; otherwise early requests could finish before
    // late ones begin, and the peak would prove nothing.
    std::latch all_sent(REQUESTS);
    // Declared after what the tasks use by reference: a future from std::async waits for its task
    // when destroyed, so the tasks end before the latch, uploads and readers go.
    std::vector<std::future<DocumentText>> requests;
    for (int k = 0; k < REQUESTS; ++k) {
        requests.push_back(std::async(std::launch::async, [&] {
            all_sent.arrive_and_wait();
            return document_text(files, limits, readers);
        }));
    }
    for (auto& request : requests) {
        EXPECT_THAT(request.get().unread,
                    ElementsAre("\"endless.pdf\" was not read: reading it would take more than 32 "
                                "MB of memory."));
    }
    // Each reading takes more than half of its memory, so that eight at once would hold more.
    EXPECT_LT(kit::peak_memory_since_last_asked(),
              after_fixtures + kit::peak_while_holding(2 * limits.memory));
}

TEST(DocumentText, SaysWhichDocumentsWaitedInVainForTheirTurn) {
    PdfReaders readers(1);
    // Takes the only turn and keeps it to the end of the test, so the PDF below can never get one.
    const auto busy = readers.turn_before(std::chrono::steady_clock::now());
    ASSERT_TRUE(busy);
    auto limits = LIMITS;
    limits.time = std::chrono::milliseconds(100);
    const http::Uploads files{{"report.pdf", kit::pdf_saying({"Pilots since 1890"})},
                              {"notes.txt", "Dredging plan"}};
    const auto read = document_text(files, limits, readers);
    // Plain text needs no turn, so it is read even while the reader is busy.
    EXPECT_EQ(read.text, "\n\nDredging plan\n\n");
    EXPECT_THAT(read.unread,
                ElementsAre("\"report.pdf\" was not read: other documents were being read for all "
                            "of the 0.1 seconds that these may take; try again in a moment."));
}

}  // namespace
}  // namespace velmora::web::seeding
