/*
 * Runs pdf_text on generated PDFs and checks the text it returns along with stopped_by, which
 * names the limit that cut a reading short. A reading that runs out of time or memory still
 * returns a result, here with empty text, while bytes that cannot be read as a PDF return none.
 * Spending the page budget ends a reading without setting stopped_by.
 */
#include <chrono>
#include <string>

#include <gmock/gmock.h>

#include "kit/web/pdf.hpp"
#include "web/seeding/pdf_text.hpp"

namespace velmora::web::seeding {
namespace {

using testing::HasSubstr;
using testing::Not;
using Clock = std::chrono::steady_clock;

constexpr std::size_t MIB = std::size_t{1} << 20;

TEST(PdfText, ReadsThePagesInOrderUntilItHasEnough) {
    const auto three = kit::pdf_saying({"First page", "Second page", "Third page"});
    const auto all = pdf_text(three, 10'000);
    ASSERT_TRUE(all);
    EXPECT_THAT(all->text, testing::MatchesRegex("First page\\s+Second page\\s+Third page\\s*"));
    EXPECT_EQ(all->stopped_by, std::nullopt);

    // One character is reached within the first page, yet that page comes back whole: the wanted
    // length ends the reading between pages.
    const auto first = pdf_text(three, 1);
    ASSERT_TRUE(first);
    EXPECT_THAT(first->text, HasSubstr("First page"));
    EXPECT_THAT(first->text, Not(HasSubstr("Second")));

    EXPECT_FALSE(pdf_text("%PDF-1.4 broken", 10'000));
    EXPECT_FALSE(pdf_text("", 10'000));
}

TEST(PdfText, StopsEarlyInABillionEmptyPages) {
    const auto read = pdf_text(kit::pdf_of_doubling_pages(30), 2'000);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, std::string(2'000, '\n'));
}

TEST(PdfText, StopsWhenItsBudgetIsSpent) {
    const auto pages = pdf_text(kit::pdf_of_doubling_pages(30), 1'000'000, {.pages = 100});
    ASSERT_TRUE(pages);
    // Newlines stand between pages, so 100 empty pages give 99.
    EXPECT_EQ(pages->text, std::string(99, '\n'));
    EXPECT_EQ(pages->stopped_by, std::nullopt);

    // Its blanks would take the library many seconds to inflate and read through.
    const auto bomb = kit::pdf_of_inflating_page(std::size_t{1} << 28);
    const auto started = Clock::now();
    const auto read =
        pdf_text(bomb, 1'000'000, {.deadline = started + std::chrono::milliseconds(200)});
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, "");
    EXPECT_EQ(read->stopped_by, PdfLimit::Time);

    // This deadline has passed before the call, so even a small document yields no text.
    const auto late = pdf_text(kit::pdf_saying({"Too late"}), 1'000, {.deadline = started});
    ASSERT_TRUE(late);
    EXPECT_EQ(late->text, "");
    EXPECT_EQ(late->stopped_by, PdfLimit::Time);
}

TEST(PdfText, HoldsNoMoreMemoryThanItsBudget) {
    const auto font = kit::pdf_of_inflating_font(64 * MIB);
    const auto word = kit::pdf_of_endless_word(64 * MIB);
    // Taken once both fixtures exist, so that their own memory is in the baseline and not charged
    // to the readings. Each reading may then add what holding 24 MiB costs, 8 MiB above its budget
    // of 16.
    const auto after_fixtures = kit::peak_memory_since_last_asked();
    const auto with_font = pdf_text(font, 1'000'000, {.memory = 16 * MIB});
    EXPECT_LT(kit::peak_memory_since_last_asked(),
              after_fixtures + kit::peak_while_holding(24 * MIB));
    ASSERT_TRUE(with_font);
    // The library reads the page with a font of its own.
    EXPECT_THAT(with_font->text, HasSubstr("Inflated"));
    EXPECT_EQ(with_font->stopped_by, std::nullopt);

    const auto with_word = pdf_text(word, 1'000'000, {.memory = 16 * MIB});
    EXPECT_LT(kit::peak_memory_since_last_asked(),
              after_fixtures + kit::peak_while_holding(24 * MIB));
    ASSERT_TRUE(with_word);
    // Here the oversized part is the text itself, which no substitute can replace, so nothing is
    // returned and the limit is named.
    EXPECT_EQ(with_word->text, "");
    EXPECT_EQ(with_word->stopped_by, PdfLimit::Memory);

    // What an ordinary document needs.
    const auto plain = pdf_text(kit::pdf_saying({"Fits"}), 1'000, {.memory = 16 * MIB});
    ASSERT_TRUE(plain);
    EXPECT_THAT(plain->text, HasSubstr("Fits"));
    EXPECT_EQ(plain->stopped_by, std::nullopt);
}

}  // namespace
}  // namespace velmora::web::seeding
