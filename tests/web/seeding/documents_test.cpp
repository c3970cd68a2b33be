#include "web/seeding/documents.hpp"

#include <gmock/gmock.h>

#include "kit/web/pdf.hpp"

namespace velmora::web::seeding {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::size_t MIB = std::size_t{1} << 20;
constexpr DocumentLimits LIMITS{
    .length = 1'000, .time = std::chrono::seconds(30), .memory = 16 * MIB, .pages = 10};

TEST(DocumentText, OneRequestsDocumentsShareTheirTime) {
    const http::Uploads files{{"endless.pdf", kit::pdf_of_inflating_page(std::size_t{1} << 28)},
                              {"after.pdf", kit::pdf_saying({"Pilots since 1890"})},
                              {"notes.txt", "Dredging plan"}};
    auto limits = LIMITS;
    limits.time = std::chrono::milliseconds(300);
    const auto read = document_text(files, limits);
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
    const auto read = document_text(files, LIMITS);
    EXPECT_THAT(read.text, HasSubstr("Inflated"));
    EXPECT_THAT(read.text, HasSubstr("Pilots since 1890"));
    const auto more = ": reading it would take more than 16 MB of memory.";
    EXPECT_THAT(read.unread, ElementsAre("\"first.PDF\" was not read" + std::string(more),
                                         "\"second.pdf\" was not read" + std::string(more)));
}

}  // namespace
}  // namespace velmora::web::seeding
